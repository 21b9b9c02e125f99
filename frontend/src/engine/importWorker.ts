// An import worker: one file read by an engine instance of its own, which
// lives and dies with the worker. Whatever the file does to that engine
// (an abort, an endless loop, a leak), the page's engine and its tabs never
// see it; the page ends the worker after its answer, or sooner.
import { capEngineMemory, instantiateEngine } from './loader';
import { type ImportAnswer, importFailureText, type ImportRequest } from './importMessages';
import { runImport } from './importRun';

async function answer(request: ImportRequest, started: () => void): Promise<ImportAnswer> {
  try {
    capEngineMemory(request.memoryCap);
    const engine = await instantiateEngine(request.engine);
    started();
    return runImport(engine, request);
  } catch (thrown) {
    return { type: 'failed', message: importFailureText(thrown) };
  }
}

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<ImportRequest>) => void) | null;
  postMessage(message: ImportAnswer, transfer?: Transferable[]): void;
};
scope.onmessage = (event: MessageEvent<ImportRequest>) => {
  scope.onmessage = null;
  void answer(event.data, () => scope.postMessage({ type: 'started' })).then((a) => {
    const text = a.type === 'imported' ? a.project : '';
    const pieces = typeof text === 'string' ? [] : text instanceof Uint8Array ? [text] : text;
    scope.postMessage(a, pieces.map((piece) => piece.buffer as ArrayBuffer));
  });
};
