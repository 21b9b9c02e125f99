// The one list of object commands, built for a subject object and the
// targets; the canvas's context menu shows its enabled entries and the Edit
// menu shows all of them, greying the disabled ones.
import type { EditorStore } from '../../store/editorStore';
import { convertLinesToGuides, linesAmong } from '../guideLines';
import { arrange, mirror, type StackMove } from './arrange';
import { readNodes } from './nodes';
import { openTextEditor } from '../../text/session';

export interface Command {
  label: string;
  enabled: boolean;
  action: () => void;
  hint?: string;
}
export interface Submenu {
  label: string;
  entries: CommandEntry[];
}
export type CommandEntry = Command | Submenu;

export const isSubmenu = (e: CommandEntry): e is Submenu => 'entries' in e;

type CommandStore = Pick<EditorStore, 'editor' | 'getState' | 'setSelection' | 'bump' | 'setArrayOpen'
  | 'setDialogOpen' | 'setWarpSession' | 'setPickWarpPath' | 'startWeedLines' | 'addLineGuides' | 'clearGuides'
  | 'guides'>;

/** The subject: the object under the pointer, else the primary selection, else the first selected. */
export function commandSubject(store: Pick<EditorStore, 'getState'>, under: number | null): number | null {
  const s = store.getState();
  return under ?? s.selectedId ?? s.selectedIds[0] ?? null;
}

export function commandTargets(store: Pick<EditorStore, 'getState'>, subject: number | null): number[] {
  const s = store.getState();
  return s.selectedIds.length ? [...s.selectedIds] : subject !== null ? [subject] : [];
}

function hasStroke(store: CommandStore, id: number): boolean {
  const item = store.editor.objectRenderItem(id) as { stroke?: unknown } | undefined;
  return !!item?.stroke;
}

function isText(store: CommandStore, id: number): boolean {
  return store.editor.textMeta(id) !== undefined;
}

export function buildCommands(store: CommandStore, subject: number | null, targets: readonly number[]): CommandEntry[] {
  const { editor } = store;
  const f = subject;
  const some = targets.length > 0;
  const selected = store.getState().selectedIds;
  const image = f !== null && editor.isImage(f);
  const notImage = f !== null && !image;
  const group = f !== null ? editor.groupLayerOf(f) : undefined;
  const origin = f !== null ? (editor.objectOrigin(f) as { kind?: unknown; tool?: unknown } | undefined) : undefined;
  const done = (ids?: number[]) => {
    if (ids) store.setSelection(ids);
    store.bump();
  };
  const stack = (how: StackMove) => () => {
    arrange(editor, store.getState().selectedIds, how);
    done();
  };
  const images = targets.filter((id) => editor.isImage(id));
  const cmd = (label: string, enabled: boolean, action: () => void, hint?: string): Command =>
    ({ label, enabled, action, ...(hint ? { hint } : {}) });
  return [
    { label: 'Arrange', entries: [
      cmd('To top', some, stack('top')), cmd('Move up', some, stack('up')),
      cmd('Move down', some, stack('down')), cmd('To bottom', some, stack('bottom')),
    ] },
    cmd('Group selection', selected.length >= 2, () => {
      const g = editor.groupObjects(selected);
      if (g === undefined) return;
      done(Array.from(editor.layerObjectIds(g)));
    }),
    cmd('Ungroup', group !== undefined, () => {
      editor.ungroupLayer(group!);
      done([]);
    }),
    { label: 'Paths', entries: [
      cmd('Offset path…', notImage, () => store.setDialogOpen('offsetOpen', true)),
      cmd('Simplify nodes…', notImage, () => store.setDialogOpen('simplifyOpen', true)),
      cmd('Expand stroke to paths', notImage && hasStroke(store, f!), () => {
        let changed = false;
        for (const id of targets) changed = editor.expandStroke(id) || changed;
        if (changed) store.bump();
      }),
      cmd('Break apart', f !== null && readNodes(editor, f).length > 1, () => {
        const out: number[] = [];
        let broke = false;
        for (const id of targets) {
          const pieces = Array.from(editor.breakApart(id));
          if (pieces.length) { broke = true; out.push(...pieces); } else out.push(id);
        }
        store.setSelection(out);
        if (broke) store.bump();
      }),
      cmd('Convert to paths', f !== null && isText(store, f), () => {
        editor.convertTextToPaths(f!);
        done();
      }),
      cmd('Objects to path…', some, () => store.setArrayOpen(true, 'path')),
      cmd('Warp to path…', notImage, () => {
        const item = editor.objectRenderItem(f!) as { d?: unknown } | undefined;
        if (typeof item?.d !== 'string' || !item.d) return;
        store.setWarpSession({ id: f, d: item.d, transform: Array.from(editor.objectTransform(f!) ?? []), pathId: null,
          amount: 1, fit: true, position: 'center', reverse: false, flip: false, applied: false });
        store.setPickWarpPath(true);
      }),
    ] },
    cmd('Silhouette…', some, () => store.setDialogOpen('silhouetteOpen', true)),
    cmd('Invert…', some, () => store.setDialogOpen('invertOpen', true)),
    cmd('Image Path…', some, () => store.setDialogOpen('imagePathOpen', true)),
    cmd('Crop image to shape', targets.length === 2 && images.length === 1, () => {
      const img = images[0];
      const shape = targets.find((id) => id !== img)!;
      if (editor.cropImageToShape(img, shape)) done([img]);
      else store.bump();
    }),
    cmd('Release crop', f !== null && editor.isCroppedImage(f), () => {
      const shape = editor.releaseImageCrop(f!);
      done(shape !== undefined ? [f!, shape] : [f!]);
    }),
    cmd('Auto-bridge…', some, () => store.setDialogOpen('bridgeOpen', true)),
    cmd('Cut Layering…', true, () => store.setDialogOpen('colorLayersOpen', true)),
    { label: 'Guides', entries: [
      cmd('Convert lines to guides', linesAmong(editor, targets).length > 0, () => { convertLinesToGuides(store as never); }),
      cmd('Delete all guides', store.guides.length > 0, () => store.clearGuides()),
    ] },
    cmd('Mirror horizontal', some, () => done(mirror(editor, targets, 'h'))),
    cmd('Mirror vertical', some, () => done(mirror(editor, targets, 'v'))),
    cmd('Array…', some, () => store.setArrayOpen(true), 'A'),
    cmd('Weed box…', some, () => store.setDialogOpen('weedBoxOpen', true)),
    cmd('Weed lines…', f !== null && origin?.kind === 'drawn' && origin?.tool === 'weed_box',
      () => { store.startWeedLines(f!, [], 0); }),
    cmd('Plot settings…', some, () => store.setDialogOpen('plotSettingsOpen', true)),
    cmd('Edit text', f !== null && isText(store, f), () => openTextEditor({ id: f!, origin: [0, 0] })),
  ];
}

/** The context menu's view: enabled commands only, submenus flattened when any entry is enabled. */
export function enabledEntries(entries: readonly CommandEntry[]): { label: string; action: () => void }[] {
  const out: { label: string; action: () => void }[] = [];
  for (const e of entries) {
    if (isSubmenu(e)) out.push(...enabledEntries(e.entries));
    else if (e.enabled) out.push({ label: e.label, action: e.action });
  }
  return out;
}

