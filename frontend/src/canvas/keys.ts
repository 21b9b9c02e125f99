// The canvas's window-level keys, in the order they are matched.
import { PX_PER_IN, PX_PER_MM } from '../store/units';
import { type CanvasRuntime, selectionOf } from './runtime';
import { topFirst } from './itemSource';
import { toolForKey } from './tools';
import { handleToolKey } from './tools/interact';
import { nudgeAnchors, readNodes } from './tools/nodes';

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

/** The chord a key press names: the letter, with "shift+" only where Shift makes another command (Ctrl+Shift+Z, S). */
function chordOf(e: KeyboardEvent): string {
  const key = e.key.toLowerCase();
  return e.shiftKey && SHIFT_CHORDS.has(key) ? `shift+${key}` : key;
}

const SHIFT_CHORDS = new Set(['z', 's']);

/** Ctrl (or ⌘) chords of the File menu: anywhere but in a text field, dialogs included. */
export const FILE_CHORDS = ['o', 's', 'shift+s'] as const;

function handleFileKey(e: KeyboardEvent, field: boolean): boolean {
  if (!fileKeys || field || !(e.ctrlKey || e.metaKey) || e.altKey) return false;
  const chord = chordOf(e);
  if (chord === 'o' && !e.shiftKey) {
    fileKeys.open();
    return true;
  }
  if (chord === 's' || chord === 'shift+s') {
    fileKeys.save(chord === 'shift+s');
    return true;
  }
  return false;
}

/** Escape and Enter of a floating panel whose preview is live on the canvas, while it is open. */
export interface PanelKeyActions {
  cancel: () => void;
  apply: () => void;
}

let panelKeys: PanelKeyActions | null = null;

/** Registers the open panel's keys; answers the teardown, which leaves a later panel's keys in place. */
export function setPanelKeyActions(actions: PanelKeyActions): () => void {
  panelKeys = actions;
  return () => {
    if (panelKeys === actions) panelKeys = null;
  };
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

/** The canvas's Ctrl (or ⌘) chords outside text fields; an action answering false leaves the key to others. */
const CANVAS_CHORDS: Record<string, (rt: CanvasRuntime) => boolean> = {
  z: (rt) => { rt.store.undo(); return true; },
  'shift+z': (rt) => { rt.store.redo(); return true; },
  y: (rt) => { rt.store.redo(); return true; },
  p: (rt) => { rt.store.setDialogOpen('printOpen', true); return true; },
  c: (rt) => {
    const ids = selectionOf(rt.store);
    if (ids.length) rt.clipboard = { blob: rt.store.editor.copyObjects(ids), count: 0 };
    return true;
  },
  v: (rt) => {
    if (!rt.clipboard.blob) return true;
    rt.clipboard.count += 1;
    const off = PASTE_OFFSET_PX * rt.clipboard.count;
    const ids = Array.from(rt.store.editor.pasteObjects(rt.clipboard.blob, off, off));
    rt.store.setSelection(ids);
    rt.store.bump();
    return true;
  },
  a: (rt) => {
    const { store } = rt;
    const state = store.getState();
    if (state.tool === 'node' && state.selectedId !== null) {
      store.setNodeSelection(readNodes(store.editor, state.selectedId)
        .flatMap((sp, si) => sp.anchors.map((_, ai) => ({ si, ai }))));
      return true;
    }
    store.setSelection(store.editor.objectSummaries()
      .filter((o) => o.visible !== false && o.locked !== true).map((o) => o.id));
    return true;
  },
};

/** Every Ctrl chord the canvas answers, for those who list the keys. */
export const CANVAS_CHORD_NAMES = Object.keys(CANVAS_CHORDS);

/**
 * Moves the selected anchors (node tool) or objects by one step. The change
 * is drawn at once and committed 400 ms after the last press, so a burst of
 * presses is one undo step.
 */
function nudge(rt: CanvasRuntime, [ux, uy]: [number, number], shift: boolean): boolean {
  const { store } = rt;
  const state = store.getState();
  const step = nudgeStep(store.unit, shift);
  if (state.tool === 'node') {
    if (state.selectedId === null || state.nodeSelIds.length === 0) return false;
    nudgeAnchors(store.editor, state.selectedId, state.nodeSelIds, [ux * step, uy * step]);
  } else {
    const ids = selectionOf(store);
    if (ids.length === 0) return false;
    for (const id of ids) store.editor.translateObject(id, ux * step, uy * step);
  }
  store.refresh();
  if (rt.nudgeTimer) clearTimeout(rt.nudgeTimer);
  rt.nudgeTimer = setTimeout(() => {
    rt.nudgeTimer = null;
    store.bump();
  }, NUDGE_COMMIT_MS);
  return true;
}

/** Commits a nudge burst still waiting for its pause, so that what comes next (an undo above all) follows it. */
function commitNudges(rt: CanvasRuntime): void {
  if (!rt.nudgeTimer) return;
  clearTimeout(rt.nudgeTimer);
  rt.nudgeTimer = null;
  rt.store.bump();
}

const MODIFIERS = new Set(['Shift', 'Control', 'Alt', 'Meta']);

/**
 * The element a key press was sent to. A control's own handler may have
 * acted on the key and closed its dialog before the press reaches the
 * window, so the focus then sits on the body: the press still belongs to the
 * element that had it.
 */
function keyTarget(e: KeyboardEvent): Element | null {
  return e.target instanceof Element ? e.target : document.activeElement;
}

/** Handles one key press; true when it acted (the caller then prevents the default). */
export function handleKey(rt: CanvasRuntime, e: KeyboardEvent): boolean {
  const { store } = rt;
  const target = keyTarget(e);
  if (!(e.key in ARROWS) && !MODIFIERS.has(e.key)) commitNudges(rt);
  if (e.key === ' ' && !inField(target)) rt.spaceDown = true;
  if (handleFileKey(e, inField(target))) return true;
  // A key a dialog, menu or field has used (it prevented the default, or its
  // element is gone with the dialog it closed) is not the canvas's.
  if (e.defaultPrevented || (target !== null && target !== document.activeElement && !target.isConnected)) return false;
  if (inDialog(target)) return false;
  const state = store.getState();
  if (state.modelPanel.open) return false;
  const field = inField(target);
  if (handleToolKey(rt, e, field)) return true;
  if (panelKeys && !field && (e.key === 'Escape' || (e.key === 'Enter' && !enterIgnoredOn(target)))) {
    if (e.key === 'Escape') panelKeys.cancel();
    else panelKeys.apply();
    return true;
  }
  const ctrl = e.ctrlKey || e.metaKey;
  const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
  if (!field && ctrl) {
    const act = CANVAS_CHORDS[chordOf(e)];
    if (act && act(rt)) return true;
  }
  if (!field && !ctrl && !e.altKey && key in ARROWS) return nudge(rt, ARROWS[key], e.shiftKey);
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
    for (const id of topFirst(store.editor, ids)) store.editor.removeObject(id);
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
