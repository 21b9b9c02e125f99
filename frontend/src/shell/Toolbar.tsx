import clsx from 'clsx';
import {
  Box, Cable, FilePlus, Image, Layers, LayoutGrid, Library, type LucideIcon,
  PackageOpen, Printer, Redo2, ScanLine, Scissors, SquareDashed, Type, Undo2,
} from 'lucide-react';
import { useEditorStore, useStore } from '../store/EditorProvider';
import { show3dOf } from '../store/slices';
import type { EditorStore } from '../store/editorStore';
import { documentDialog } from '../dialogs/document/documentDialogState';
import { ViewGroup } from '../canvas/ViewGroup';
import { ToolOptions } from '../panels/ToolOptions';
import { PlotButton } from '../dialogs/plot/PlotterDialog';
import { FileMenu } from '../files/FileMenu';
import { PreferencesButton } from '../dialogs/prefs/PreferencesDialog';
import { FontsMenu } from '../panels/text/FontsMenu';
import { Menu } from './menu/Menu';
import { editMenuEntries } from './menu/editMenu';
import { action, type MenuEntry } from './menu/entries';
import { AssistantButton, HelpMenu } from '../help/HelpMenu';
import { openWebFonts } from '../dialogs/webFonts/WebFontsPanel';

/** A toolbar button; one without `run` belongs to a dialog not built yet and stays visible, disabled. */
export interface ToolbarButton {
  label: string;
  icon: LucideIcon;
  title: string;
  run?: (store: EditorStore) => void;
  /** Greyed with `idleTitle` while nothing is selected. */
  needsSelection?: boolean;
  idleTitle?: string;
}

// One entry per line, so buttons added by later work merge cleanly.
export const IMAGE_TOOLS: ToolbarButton[] = [
  { label: 'Image Path', icon: Image, title: 'Image Path: draw an image or the selected objects as pen patterns',
    run: (s) => s.setDialogOpen('imagePathOpen', true) },
  { label: 'Library', icon: Library, title: 'Design library', run: (s) => s.setDialogOpen('libraryOpen', true) },
  { label: 'Vectorize', icon: ScanLine, title: 'Vectorize image', run: (s) => s.setDialogOpen('vectorizeOpen', true) },
  { label: 'Box', icon: PackageOpen, title: 'Box templates (cut and fold lines for a box from its dimensions)',
    run: (s) => s.setDialogOpen('packagingOpen', true) },
  { label: 'Model', icon: Box, title: '3D Model (slice a mesh into plottable contour lines)', run: (s) => s.openModelPanel() },
];

export const DIALOG_BUTTONS: ToolbarButton[] = [
  { label: 'Array', icon: LayoutGrid, title: 'Array (duplicate in a pattern) (A)', needsSelection: true,
    idleTitle: 'Select objects to array', run: (s) => s.setArrayOpen(true) },
  { label: 'Weed box', icon: SquareDashed, title: 'Weed box (cut border around the design)',
    run: (s) => s.setDialogOpen('weedBoxOpen', true) },
  { label: 'Auto-bridge', icon: Cable, title: 'Auto-bridge (hold enclosed pieces in place for a stencil)',
    needsSelection: true, idleTitle: 'Select objects to bridge', run: (s) => s.setDialogOpen('bridgeOpen', true) },
  { label: 'Cut Layering', icon: Layers,
    title: 'Cut Layering (one piece per color for layered vinyl or HTV, with registration marks)',
    run: (s) => s.setDialogOpen('colorLayersOpen', true) },
  { label: 'Nest', icon: Scissors, title: 'Nest (pack the objects onto the artboard to save material)',
    run: (s) => s.setDialogOpen('nestOpen', true) },
  { label: 'Print', icon: Printer, title: 'Print', run: (s) => s.setDialogOpen('printOpen', true) },
];

export const FONTS_MENU: MenuEntry[] = [action('Google Fonts…', openWebFonts)];

/** The buttons of one toolbar group; their labels give way to the icons alone where the group is compact. */
function Buttons({ list }: { list: ToolbarButton[] }) {
  const store = useStore();
  const hasSelection = useEditorStore((s) => s.selectedIds.length > 0 || s.selectedId !== null);
  return list.map((b) => {
    const idle = !!b.needsSelection && !hasSelection;
    const Icon = b.icon;
    return (
      <button key={b.label} type="button" className="pm-button" disabled={!b.run || idle} aria-label={b.label}
        title={idle && b.idleTitle ? b.idleTitle : b.title} onClick={() => b.run?.(store)}>
        <Icon aria-hidden /><span className="pm-button-label">{b.label}</span>
      </button>
    );
  });
}

/** The two toolbar rows; the menus and dialogs behind the buttons mount their own parts. */
export function Toolbar() {
  const store = useStore();
  const { enable3d, show3d } = useEditorStore((s) => ({ enable3d: s.enable3d, show3d: show3dOf(s) }));
  return (
    <header className="pm-toolbar">
      <div className="pm-toolbar-row">
        <span className="pm-brand">Korvantile</span>
        <FileMenu />
        <Menu label="Edit" tourTarget="edit-menu" entries={editMenuEntries} />
        <button type="button" className="pm-button" title="New document" onClick={() => documentDialog.open('new')}>
          <FilePlus aria-hidden /> New
        </button>
        <PlotButton />
        <FontsMenu icon={<Type aria-hidden />} entries={FONTS_MENU} />
        <div className="pm-toolbar-group" data-tour="image-tools">
          <Buttons list={IMAGE_TOOLS} />
        </div>
        <div className="pm-toolbar-spacer" />
        <div className="pm-toolbar-group pm-toolbar-end" data-tour="app-menus">
          <PreferencesButton />
          <HelpMenu />
          <AssistantButton />
        </div>
      </div>
      <div className="pm-toolbar-row">
        <div className="pm-toolbar-group" data-tour="undo-redo">
          <button type="button" className="pm-icon-button" aria-label="Undo" title="Undo (Cmd/Ctrl+Z)" onClick={store.undo}><Undo2 aria-hidden /></button>
          <button type="button" className="pm-icon-button" aria-label="Redo" title="Redo (Cmd/Ctrl+Shift+Z)" onClick={store.redo}><Redo2 aria-hidden /></button>
        </div>
        <ViewGroup />
        <ToolOptions />
        <div className="pm-toolbar-group pm-toolbar-compact" data-tour="toolbar-dialogs">
          <Buttons list={DIALOG_BUTTONS} />
        </div>
        {enable3d && (
          <button type="button" className={clsx('pm-button', show3d && 'pm-on')} aria-pressed={show3d}
            aria-label="Toggle 3D view" title={show3d ? 'Show the flat artwork'
              : 'Show extruded objects as 3D solids (Orbit tool to turn the scene)'}
            onClick={store.toggle3d}>3D</button>
        )}
      </div>
    </header>
  );
}
