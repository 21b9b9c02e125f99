// Makes a changed tab's snapshot ready to send: whether its project text has
// content, and the text as the bridge will carry it. A worker does it where
// the page can start one; else it is done in place.
import { hasContent } from './snapshotContent';

export interface SnapshotRequest {
  id: number;
  json: string;
}

export interface SnapshotAnswer {
  id: number;
  content: boolean;
  /** The text as UTF-8 bytes, a Blob of text; null without content. */
  doc: Blob | null;
}

export interface PreparedSnapshot {
  content: boolean;
  doc: Blob | string;
}

/** Takes a project text, or the engine's project text that is ready already (its bytes and whether it has content). */
export type PrepareSnapshot = (json: string | PreparedSnapshot) => Promise<PreparedSnapshot>;

export const prepareInPlace: PrepareSnapshot = (json) =>
  Promise.resolve(typeof json === 'string' ? { content: hasContent(json), doc: json } : json);

interface WorkerLike {
  postMessage(message: SnapshotRequest): void;
  onmessage: ((event: MessageEvent<SnapshotAnswer>) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
}

function createSnapshotWorker(): WorkerLike {
  return new Worker(new URL('./snapshotWorker.ts', import.meta.url), { type: 'module' }) as unknown as WorkerLike;
}

/**
 * Prepares in the worker, started on first use; falls back to preparing in
 * place when no worker can be had or once the worker has failed.
 */
export function snapshotPreparer(create: () => WorkerLike = createSnapshotWorker): PrepareSnapshot {
  let worker: WorkerLike | null = null;
  let broken = typeof Worker === 'undefined' && create === createSnapshotWorker;
  let nextId = 1;
  const waiting = new Map<number, { json: string; resolve: (p: PreparedSnapshot) => void }>();
  const giveUp = () => {
    broken = true;
    worker = null;
    for (const [, w] of waiting) void prepareInPlace(w.json).then(w.resolve);
    waiting.clear();
  };
  return (json) => {
    // The engine's project text comes ready: no worker is started for it.
    if (typeof json !== 'string') return prepareInPlace(json);
    if (!broken && !worker) {
      try {
        worker = create();
        worker.onmessage = (e) => {
          const w = waiting.get(e.data.id);
          if (!w) return;
          waiting.delete(e.data.id);
          w.resolve({ content: e.data.content, doc: e.data.doc ?? w.json });
        };
        worker.onerror = giveUp;
      } catch {
        giveUp();
      }
    }
    if (broken || !worker) return prepareInPlace(json);
    const id = nextId++;
    return new Promise((resolve) => {
      waiting.set(id, { json, resolve });
      worker!.postMessage({ id, json });
    });
  };
}
