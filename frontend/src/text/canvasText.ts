// The canvas's part in text editing: a double-click on a text opens the
// editor, and a press while the Text panel waits for a path or shape
// answers it.
import { HANDLE_PX } from '../canvas/transforms';
import type { CanvasRuntime } from '../canvas/runtime';
import { toWorld } from '../canvas/view';
import type { Point } from '../engine/records';
import type { EditorStore } from '../store/editorStore';
import { applyTextMeta } from './apply';
import { readTextMeta, type TextMeta } from './meta';
import { isTextObject, openTextEditor } from './session';

/** A select-tool double-click on a text opens the editor; true when it did. */
export function doubleClickText(rt: CanvasRuntime, screen: Point): boolean {
  const { store } = rt;
  if (store.getState().tool !== 'select') return false;
  const w = toWorld(rt.view, screen);
  const hit = store.editor.hitTest(w[0], w[1], HANDLE_PX / rt.view.scale);
  if (hit === undefined || !isTextObject(store, hit)) return false;
  openTextEditor({ id: hit, origin: w });
  return true;
}

/** The meta with the picked outline as its baseline or its enclosing shape. */
export function withPicked(meta: TextMeta, purpose: string, d: string): TextMeta {
  if (purpose === 'shape') {
    const margin = meta.distort.type === 'shape' ? meta.distort.margin : 6;
    return { ...meta, distort: { type: 'shape', d, margin } };
  }
  const l = meta.layout;
  return { ...meta, layout: { type: 'path', d,
    align: l.type !== 'straight' ? l.align : 'start',
    flip: l.type === 'path' ? l.flip : false,
    offset: l.type !== 'straight' ? l.offset : 0 } };
}

/** The press that ends a path or shape pick; nothing, the text itself or an object without an outline changes nothing. */
export function pickTextPath(store: Pick<EditorStore, 'editor' | 'bump' | 'refresh' | 'setPickPathFor'>, textId: number,
  purpose: string, hit: number | undefined): void {
  store.setPickPathFor(null);
  if (hit === undefined || hit === textId) return;
  const record = store.editor.textMeta(textId);
  const d = store.editor.objectPathDInLocalOf(hit, textId);
  if (!record || !d) return;
  applyTextMeta(store, textId, withPicked(readTextMeta(record), purpose, d))
    .then(() => store.bump(), (e: unknown) => console.warn(`text pick: ${String(e)}`));
}
