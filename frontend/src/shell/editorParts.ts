// The editor's heavy parts (toolbar, canvas, panels, dialogs, help) live in a
// script chunk of their own: the Start screen is drawn without them, and they
// are mounted behind it once it shows.
import { lazy } from 'react';

declare global {
  // A page-level hold on the editor's parts (the page tests use it to act on
  // the Start screen before they are there); absent in normal runs.
  var __KV_EDITOR_GATE__: PromiseLike<unknown> | undefined;
}

type Parts = typeof import('./EditorParts');

let parts: Promise<Parts> | null = null;

/** The editor's chunk, fetched once; every caller gets the same promise. */
export function loadEditorParts(): Promise<Parts> {
  parts ??= (async () => {
    const loading = import('./EditorParts');
    if (globalThis.__KV_EDITOR_GATE__) await globalThis.__KV_EDITOR_GATE__;
    return loading;
  })();
  return parts;
}

export const EditorFrame = lazy(() => loadEditorParts().then((m) => ({ default: m.EditorFrame })));
export const EditorPanels = lazy(() => loadEditorParts().then((m) => ({ default: m.EditorPanels })));
export const EditorHelp = lazy(() => loadEditorParts().then((m) => ({ default: m.EditorHelp })));
