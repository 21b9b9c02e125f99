// The File menu's entries, built at each drawing from the store's state.
import type { ExportPreset } from '../engine/records';
import {
  chooseAndOpen, exportForPreset, exportVector, type FileContext, IMPORT_ENTRIES, saveActive, type VectorFormat,
} from '../files/flows';
import { exportIds } from '../files/exportPath';
import { exportRaster, RASTER_ENTRIES } from '../files/rasterExport';
import { fileActionText } from './FileErrorDialog';
import { recordHasEntries, saveProcessReport } from './processRecord';
import { action, type MenuEntry, SEPARATOR, shortcutHint, submenu } from './menu/entries';

// Whole artboard at each start; the choice holds until changed.
let selectionOnly = false;

export function exportSelectionOnly(): boolean {
  return selectionOnly;
}

export function setExportSelectionOnly(on: boolean): void {
  selectionOnly = on;
}

export interface FileMenuHooks {
  openDocumentSettings?: () => void;
  /** Tells the user where a preset's file went. */
  presetExported: (preset: ExportPreset, path: string) => void;
  /** The Favicon set dialog with the Export menu's scope ([] for the whole artboard). */
  openFaviconSet?: (ids: number[]) => void;
}

const VECTOR_ENTRIES: [string, VectorFormat][] = [
  ['SVG…', 'svg'], ['PDF…', 'pdf'], ['DXF…', 'dxf'], ['EPS…', 'eps'], ['STL (3D)…', 'stl'],
];

/** An empty record has nothing to report: the settings, where recording is switched on, open instead. */
async function processReport(ctx: FileContext, hooks: FileMenuHooks): Promise<void> {
  try {
    if (!recordHasEntries(ctx.store.editor)) {
      hooks.openDocumentSettings?.();
      return;
    }
    await saveProcessReport(ctx.store);
  } catch (failure) {
    ctx.showError(fileActionText({ kind: 'report' }), failure);
  }
}

export function fileMenuEntries(ctx: FileContext, hooks: FileMenuHooks, platform?: string): MenuEntry[] {
  const nothingSelected = ctx.store.getState().selectedIds.length === 0;
  const scope = (): MenuEntry[] => [
    action('Whole artboard', () => setExportSelectionOnly(false),
      { checked: !selectionOnly, keepOpen: true }),
    action('Selection only', () => setExportSelectionOnly(true),
      { checked: selectionOnly, keepOpen: true, disabled: nothingSelected }),
    SEPARATOR,
  ];
  const presets = ctx.store.exportPresets();
  const entries: MenuEntry[] = [
    action('Document…', () => hooks.openDocumentSettings?.(), { disabled: !hooks.openDocumentSettings }),
    SEPARATOR,
    action('Open…', () => void chooseAndOpen(ctx), { hint: shortcutHint('O', { platform }) }),
    submenu('Import', IMPORT_ENTRIES.map((e) => action(e.label, () => void chooseAndOpen(ctx, e.filter)))),
    action('Library…', () => ctx.store.setDialogOpen('libraryOpen', true)),
    SEPARATOR,
    action('Save', () => void saveActive(ctx), { hint: shortcutHint('S', { platform }) }),
    action('Save As…', () => void saveActive(ctx, true), { hint: shortcutHint('S', { platform, shift: true }) }),
    submenu('Export', [
      ...scope(),
      ...VECTOR_ENTRIES.map(([label, format]) => action(label, () => void exportVector(ctx, format, selectionOnly))),
      ...RASTER_ENTRIES.map(([label, format]) => action(label, () => void exportRaster(ctx, format, selectionOnly))),
      action('Favicon set…', () => hooks.openFaviconSet?.(exportIds(selectionOnly, ctx.store.getState().selectedIds)),
        { disabled: !hooks.openFaviconSet }),
    ]),
  ];
  if (presets.length > 0) {
    entries.push(submenu('Export for', [
      ...scope(),
      ...presets.map((p) => action(`${p.label}…`, () => {
        void exportForPreset(ctx, p, selectionOnly).then((path) => path && hooks.presetExported(p, path));
      })),
    ]));
  }
  entries.push(action('Process report…', () => void processReport(ctx, hooks)));
  return entries;
}
