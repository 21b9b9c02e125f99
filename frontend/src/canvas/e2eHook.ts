// The page-test build (vite --mode e2e) exposes the canvas's live state as
// `window.__kv`; the release bundle leaves this out entirely.
import type { EditorStore } from '../store/editorStore';
import type { CanvasRuntime } from './runtime';
import * as raster from '../render/raster';
import { writeRecovery } from '../bridge/commands';
import { dataUrl } from '../files/imageData';
import { Autosave } from '../shell/autosave';
import { nodeAt, readNodes } from './tools/nodes';

export function exposeForTests(store: EditorStore, rt: CanvasRuntime): void {
  if (import.meta.env.MODE !== 'e2e') return;
  (window as unknown as Record<string, unknown>).__kv = {
    get state() { return store.getState(); },
    get editor() { return store.editor; },
    get view() { return { ...rt.view }; },
    get frames() { return rt.frames; },
    get snapped() { return rt.snapped; },
    store,
    raster,
    // The page benchmarks time these as the bundle has them.
    files: { dataUrl, Autosave, writeRecovery },
    nodes: { nodeAt, readNodes },
    // Tests read the canvas right after asking: the frame is painted at once.
    redraw: () => rt.paint(),
    setView: (v: CanvasRuntime['view']) => rt.setView(v),
  };
}
