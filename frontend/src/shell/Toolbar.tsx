import clsx from 'clsx';
import {
  Box, FilePlus, Image, Redo2, ScanLine,
  Undo2, Box as Cube, Type, LayoutGrid, Puzzle, SquareDashed,
} from 'lucide-react';
import { useEditorStore } from '../store/EditorProvider';
import { documentDialog } from '../dialogs/document/documentDialogState';
import { ViewGroup } from '../canvas/ViewGroup';
import { ToolOptions } from '../panels/ToolOptions';
import { PlotButton } from '../dialogs/plot/PlotterDialog';
import { FileMenu } from '../files/FileMenu';
import { PreferencesButton } from '../dialogs/prefs/PreferencesDialog';
import { AssistantButton, HelpMenu } from '../help/HelpMenu';

/** The two toolbar rows; the menus and dialogs behind the buttons mount their own parts. */
export function Toolbar() {
  const { store, enable3d, selectedIds, selectedId } = useEditorStore();
  const canArray = selectedIds.length > 0 || selectedId !== null;
  return (
    <header className="pm-toolbar">
      <div className="pm-toolbar-row">
        <span className="pm-brand">Korvantile</span>
        <FileMenu />
        <button type="button" className="pm-menu-button" data-tour="edit-menu">Edit</button>
        <button type="button" className="pm-icon-button" title="New document" aria-label="New document"
          onClick={() => documentDialog.open('new')}>
          <FilePlus aria-hidden />
        </button>
        <PlotButton />
        <button type="button" className="pm-menu-button" data-tour="fonts-menu"><Type aria-hidden /> Fonts</button>
        <div className="pm-toolbar-group" data-tour="image-tools">
          <button type="button" className="pm-button"><Image aria-hidden /> Image Path</button>
          <button type="button" className="pm-button"><ScanLine aria-hidden /> Vectorize</button>
          <button type="button" className="pm-button" title="Box templates (cut and fold lines for a box from its dimensions)"
            onClick={() => store.setDialogOpen('packagingOpen', true)}><Box aria-hidden /> Box</button>
          <button type="button" className="pm-button" title="Slice a 3D model into contour lines"
            onClick={() => store.openModelPanel()}><Cube aria-hidden /> Model</button>
        </div>
        <div className="pm-toolbar-spacer" />
        <div className="pm-toolbar-group" data-tour="app-menus">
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
        <div className="pm-toolbar-group" data-tour="toolbar-dialogs">
          <button type="button" className="pm-button" disabled={!canArray}
            title={canArray ? 'Array (duplicate in a pattern) (A)' : 'Select objects to array'}
            onClick={() => store.setArrayOpen(true)}>
            <LayoutGrid aria-hidden /> Array
          </button>
          <button type="button" className="pm-button" title="Weed box (cut border around the design)"
            onClick={() => store.setDialogOpen('weedBoxOpen', true)}>
            <SquareDashed aria-hidden /> Weed box
          </button>
          <button type="button" className="pm-button" title="Nest (pack the objects onto the artboard to save material)"
            onClick={() => store.setDialogOpen('nestOpen', true)}>
            <Puzzle aria-hidden /> Nest
          </button>
        </div>
        {enable3d && (
          <button type="button" className={clsx('pm-button', store.show3d && 'pm-on')} aria-pressed={store.show3d}
            aria-label="Toggle 3D view" title={store.show3d ? 'Show the flat artwork'
              : 'Show extruded objects as 3D solids (Orbit tool to turn the scene)'}
            onClick={store.toggle3d}>3D</button>
        )}
      </div>
    </header>
  );
}
