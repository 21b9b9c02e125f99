// The model worker: its own engine instance holding one `ModelSlicer`; the
// page never waits on it. Requests are handled one at a time in arrival order.
import type { ModelSlicer } from './editor';
import { type CompiledEngine, instantiateEngine } from './loader';
import { failureText, type ModelAnswer, type ModelRequest } from './modelMessages';

type Request = Exclude<ModelRequest, { type: 'engine' }>;

let slicer: ModelSlicer | null = null;
let queue: Promise<void> = Promise.resolve();
let handOver: (engine: CompiledEngine) => void = () => {};
const handedOver = new Promise<CompiledEngine>((resolve) => { handOver = resolve; });

async function answer(request: Request): Promise<ModelAnswer> {
  try {
    slicer ??= (await instantiateEngine(await handedOver)).createModelSlicer();
    if (request.type === 'load') {
      const info = slicer.load(new Uint8Array(request.bytes), request.format) as unknown;
      return { type: 'loaded', id: request.id, info: info as never };
    }
    const started = performance.now();
    const drawing = slicer.render(request.params) as { contours?: unknown; silhouette?: unknown };
    const ms = performance.now() - started;
    return { type: 'drawing', id: request.id, contours: (drawing.contours ?? []) as never,
      silhouette: (drawing.silhouette ?? []) as never, ms };
  } catch (thrown) {
    return { type: 'error', id: request.id, message: failureText(thrown) };
  }
}

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<ModelRequest>) => void) | null;
  postMessage(message: ModelAnswer): void;
};
scope.onmessage = (event: MessageEvent<ModelRequest>) => {
  const request = event.data;
  if (request.type === 'engine') {
    handOver(request.engine);
    return;
  }
  queue = queue.then(async () => scope.postMessage(await answer(request)));
};
