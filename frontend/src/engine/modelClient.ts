// The page's side of the model worker: requests numbered from 1, a map of
// waiting callers, and renders coalesced so that at most one is in flight
// and only the newest asked for while it runs is sent after it. A caller
// whose request is dropped (replaced, or the client closed) gets null.
import { compiledEngine } from './loader';
import type { EngineRecord } from './records';
import type { ModelAnswer, ModelDrawing, ModelFormat, ModelInfo, ModelRequest } from './modelMessages';

export const WORKER_FAILED = 'The model worker failed.';

/** The part of a Worker the client uses (a fake one in the unit tests). */
export interface WorkerLike {
  postMessage(message: ModelRequest, transfer?: Transferable[]): void;
  terminate(): void;
  onmessage: ((event: MessageEvent<ModelAnswer>) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
}

interface Waiting {
  resolve(value: unknown): void;
  reject(reason: Error): void;
}

interface QueuedRender {
  id: number;
  params: EngineRecord;
}

/** The bundled worker script, emitted as /assets/model.worker-<hash>.js, handed the page's compiled engine. */
export function createModelWorker(): WorkerLike {
  const worker = new Worker(new URL('./modelWorker.ts', import.meta.url), { type: 'module' }) as unknown as WorkerLike;
  void compiledEngine().catch(() => null).then((engine) => {
    try {
      worker.postMessage({ type: 'engine', engine });
    } catch {
      worker.postMessage({ type: 'engine', engine: null });
    }
  });
  return worker;
}

export class ModelClient {
  private worker: WorkerLike | null = null;
  private nextId = 1;
  private readonly waiting = new Map<number, Waiting>();
  private inFlight: number | null = null;
  private queued: QueuedRender | null = null;

  constructor(private readonly create: () => WorkerLike = createModelWorker) {}

  /** Reads a mesh in the worker; the bytes' buffer is handed over, not copied. */
  load(bytes: Uint8Array, format: ModelFormat): Promise<ModelInfo | null> {
    const buffer = bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength
      ? bytes.buffer as ArrayBuffer
      : bytes.slice().buffer as ArrayBuffer;
    const id = this.nextId++;
    const answer = this.wait<ModelInfo>(id);
    this.send({ type: 'load', id, bytes: buffer, format }, [buffer]);
    return answer;
  }

  /** Draws the loaded mesh; null when a newer render replaced this one first. */
  render(params: EngineRecord): Promise<ModelDrawing | null> {
    const id = this.nextId++;
    const answer = this.wait<ModelDrawing>(id);
    if (this.inFlight === null) {
      this.inFlight = id;
      this.send({ type: 'render', id, params });
    } else {
      if (this.queued) this.settle(this.queued.id, null);
      this.queued = { id, params };
    }
    return answer;
  }

  /** Whether a render is running in the worker. */
  get rendering(): boolean {
    return this.inFlight !== null;
  }

  /** Ends the worker; every waiting caller gets null. */
  close(): void {
    this.worker?.terminate();
    this.worker = null;
    this.inFlight = null;
    this.queued = null;
    for (const id of [...this.waiting.keys()]) this.settle(id, null);
  }

  private wait<T>(id: number): Promise<T | null> {
    return new Promise<T | null>((resolve, reject) => {
      this.waiting.set(id, { resolve: resolve as (v: unknown) => void, reject });
    });
  }

  private settle(id: number, value: unknown, failure?: string): void {
    const w = this.waiting.get(id);
    if (!w) return;
    this.waiting.delete(id);
    if (failure !== undefined) w.reject(new Error(failure));
    else w.resolve(value);
  }

  private send(message: ModelRequest, transfer: Transferable[] = []): void {
    if (!this.worker) {
      const worker = this.create();
      worker.onmessage = (event) => this.received(event.data);
      worker.onerror = (event) => this.failed(event?.message || WORKER_FAILED);
      this.worker = worker;
    }
    this.worker.postMessage(message, transfer);
  }

  private received(answer: ModelAnswer): void {
    if (answer.type === 'error') this.settle(answer.id, null, answer.message);
    else if (answer.type === 'loaded') this.settle(answer.id, answer.info);
    else this.settle(answer.id, { contours: answer.contours, silhouette: answer.silhouette, ms: answer.ms });
    if (answer.id !== this.inFlight) return;
    this.inFlight = null;
    const next = this.queued;
    this.queued = null;
    if (next) {
      this.inFlight = next.id;
      this.send({ type: 'render', id: next.id, params: next.params });
    }
  }

  /** A worker that failed takes every waiting request with it; the next call starts a new one. */
  private failed(message: string): void {
    this.worker?.terminate();
    this.worker = null;
    this.inFlight = null;
    this.queued = null;
    for (const id of [...this.waiting.keys()]) this.settle(id, null, message);
  }
}
