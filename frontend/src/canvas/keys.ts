// The canvas's window-level keys, in the order they are matched.
import { PX_PER_IN, PX_PER_MM } from '../store/units';
import { type CanvasRuntime, selectionOf } from './runtime';
import { toolForKey } from './tools';
import { handleToolKey } from './tools/interact';

export const NUDGE_COMMIT_MS = 400;
export const PASTE_OFFSET_PX = 16;

const NON_TEXT_INPUTS = ['button', 'checkbox', 'radio', 'range', 'color', 'submit', 'reset', 'file'];

/** A text field, text area or editable element: keys there belong to the typing. */
export function inField(el: Element | null): boolean {
  if (!el) return false;
  if (el instanceof HTMLTextAreaElement) return true;
  if (el instanceof HTMLInputElement) return !NON_TEXT_INPUTS.includes(el.type);
  return (el as HTMLElement).isContentEditable === true;
}

/** Open…, Save and Save As…, registered by the File menu while it is mounted. */
export interface FileKeyActions {
  open: () => void;
  save: (as: boolean) => void;
}

let fileKeys: FileKeyActions | null = null;

export function setFileKeyActions(actions: FileKeyActions | null): void {
  fileKeys = actions;
}

/** Ctrl+O, Ctrl+S, Ctrl+Shift+S (⌘ too): anywhere but in a text field, dialogs included. */
function handleFileKey(e: KeyboardEvent, field: boolean): boolean {
  if (!fileKeys || field || !(e.ctrlKey || e.metaKey) || e.altKey) return false;
  const key = e.key.toLowerCase();
  if (key === 'o' && !e.shiftKey) {
    fileKeys.open();
    return true;
  }
  if (key === 's') {
    fileKeys.save(e.shiftKey);
    return true;
  }
  return false;
}

function inDialog(el: Element | null): boolean {
  return !!el?.closest('[role="dialog"], [role="alertdialog"], dialog');
}

function enterIgnoredOn(el: Element | null): boolean {
  if (!el) return false;
  return !!el.closest('button, a, select, [role="dialog"], dialog') || (el as HTMLElement).isContentEditable;
}

/** The nudge step in document px: 1 mm (Shift 0.1 mm) or 1/16 in (Shift 1/64 in). */
export function nudgeStep(unit: 'in' | 'mm', shift: boolean): number {
  if (unit === 'mm') return (shift ? 0.1 : 1) * PX_PER_MM;
  return (shift ? 1 / 64 : 1 / 16) * PX_PER_IN;
}

const ARROWS: Record<string, [number, number]> = {
  ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1],
};

/** Handles one key press; true when it acted (the caller then prevents the default). */
export function handleKey(rt: CanvasRuntime, e: KeyboardEvent): boolean {
  const { store } = rt;
  const target = document.activeElement;
  if (e.key === ' ' && !inField(target)) rt.spaceDown = true;
  if (handleFileKey(e, inField(target))) return true;
  if (inDialog(target)) return false;
  const state = store.getState();
  if (state.modelPanel.open) return false;
  const field = inField(target);
  if (handleToolKey(rt, e, field)) return true;
  const ctrl = e.ctrlKey || e.metaKey;
  const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
  if (!field && ctrl) {
    if (key === 'z' && !e.shiftKey) { store.undo(); return true; }
    if ((key === 'z' && e.shiftKey) || key === 'y') { store.redo(); return true; }
    if (key === 'p') { store.setDialogOpen('printOpen', true); return true; }
    if (key === 'c') {
      const ids = selectionOf(store);
      if (ids.length) rt.clipboard = { blob: store.editor.copyObjects(ids), count: 0 };
      return true;
    }
    if (key === 'v') {
      if (!rt.clipboard.blob) return true;
      rt.clipboard.count += 1;
      const off = PASTE_OFFSET_PX * rt.clipboard.count;
      const ids = Array.from(store.editor.pasteObjects(rt.clipboard.blob, off, off));
      store.setSelection(ids);
      store.bump();
      return true;
    }
    if (key === 'a') {
      if (state.tool === 'node' && state.selectedId !== null) return false;
      const ids = store.editor.objectSummaries()
        .filter((o) => o.visible !== false && o.locked !== true).map((o) => o.id);
      store.setSelection(ids);
      return true;
    }
  }
  if (!field && !ctrl && !e.altKey && key in ARROWS) {
    const ids = selectionOf(store);
    if (ids.length === 0 || state.tool === 'node') return false;
    const step = nudgeStep(store.unit, e.shiftKey);
    const [ux, uy] = ARROWS[key];
    for (const id of ids) store.editor.translateObject(id, ux * step, uy * step);
    store.refresh();
    if (rt.nudgeTimer) clearTimeout(rt.nudgeTimer);
    rt.nudgeTimer = setTimeout(() => {
      rt.nudgeTimer = null;
      store.bump();
    }, NUDGE_COMMIT_MS);
    return true;
  }
  if (!field && !ctrl && !e.altKey && key.length === 1 && /[a-z]/.test(key)) {
    if (key === 'a') {
      if (selectionOf(store).length) store.setArrayOpen(true);
      return true;
    }
    if (key === 'j') { store.setDialogOpen('joinOpen', true); return true; }
    const tool = toolForKey(key, state.tool, state.enable3d);
    if (tool) { store.setTool(tool); return true; }
  }
  if (key === 'Enter' && !field && !enterIgnoredOn(target)) {
    store.restorePreviousTool();
    return true;
  }
  if ((key === 'Delete' || key === 'Backspace') && !field) {
    const ids = selectionOf(store);
    if (state.tool === 'node' && state.nodeSelIds.length) return false;
    if (ids.length === 0) return false;
    for (const id of ids) store.editor.removeObject(id);
    store.setSelection([]);
    store.bump();
    return true;
  }
  if (key === 'Escape') {
    store.setSelection([]);
    store.setNodeSelection([]);
    return true;
  }
  return false;
}

export function handleKeyUp(rt: CanvasRuntime, e: KeyboardEvent): void {
  if (e.key === ' ') rt.spaceDown = false;
}
