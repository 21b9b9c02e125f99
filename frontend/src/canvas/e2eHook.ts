// The page-test build (vite --mode e2e) exposes the canvas's live state as
// `window.__kv`; the release bundle leaves this out entirely.
import type { EditorStore } from '../store/editorStore';
import type { CanvasRuntime } from './runtime';
import * as raster from '../render/raster';
import { stageRecoveryText, writeRecovery } from '../bridge/commands';
import { readPackedToolpath } from '../bridge/packedToolpath';
import { packToolpath } from '../bridge/packToolpath';
import { dataUrl } from '../files/imageData';
import { Autosave } from '../shell/autosave';
import { nodeAt, readNodes } from './tools/nodes';
import { setRestMs } from './tools/nodeDrag';
import { initEngine } from '../engine/loader';
import { stopEngineForTests } from '../engine/binding';

export function exposeForTests(store: EditorStore, rt: CanvasRuntime): void {
  if (import.meta.env.MODE !== 'e2e') return;
  (window as unknown as Record<string, unknown>).__kv = {
    get state() { return store.getState(); },
    get editor() { return store.editor; },
    get view() { return { ...rt.view }; },
    get frames() { return rt.frames; },
    get painting() { return rt.painting(); },
    get snapped() { return rt.snapped; },
    store,
    raster,
    // The page benchmarks time these as the bundle has them.
    files: { dataUrl, Autosave, writeRecovery, stageRecoveryText },
    // The toolpath as `plot_preview` packs it, from bytes or from the JSON record.
    toolpath: { read: readPackedToolpath, pack: packToolpath },
    nodes: { nodeAt, readNodes },
    // Tests read the canvas right after asking: the frame is painted at once.
    redraw: () => rt.paint(),
    flush: () => rt.flush(),
    setView: (v: CanvasRuntime['view']) => rt.setView(v),
    setNodeRest: setRestMs,
    // The engine as after an abort (out of memory), every tab still open.
    stopEngine: () => initEngine().then(stopEngineForTests),
  };
}
