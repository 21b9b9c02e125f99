import { afterEach, describe, expect, it, vi } from 'vitest';
import { IMPORT_MEMORY_CAP, IMPORT_TIME_BUDGET_MS, ImportCancelled, importInWorker, type ImportWorkerLike } from './importClient';
import {
  IMPORTER_STOPPED, IMPORTER_UNAVAILABLE, type ImportAnswer, importFailureText, type ImportJob, type ImportRequest,
  TOO_DEEP, TOO_MUCH_MEMORY, TOO_SLOW,
} from './importMessages';
import { FakeWorker as BaseWorker } from './fakeWorker';

class FakeWorker extends BaseWorker<ImportRequest, ImportAnswer> implements ImportWorkerLike {}

const COMPILED = { compiled: true } as unknown as WebAssembly.Module;

const PDF_JOB: ImportJob = {
  kind: 'pdf', content: new Uint8Array([37, 80, 68, 70]), fileName: 'box.pdf', width: 1152, height: 1152,
  svgDpi: 96, fitArtboard: false,
};

/** Starts an import on a fake worker; resolves once the request is posted. */
async function start(job: ImportJob = PDF_JOB, extra: Parameters<typeof importInWorker>[1] = {},
  make: () => FakeWorker = () => new FakeWorker()) {
  const workers: FakeWorker[] = [];
  const started = vi.fn();
  const outcome = importInWorker(job, {
    onStarted: started,
    engine: async () => COMPILED,
    createWorker: () => {
      const w = make();
      workers.push(w);
      return w;
    },
    ...extra,
  }).then((imported) => ({ imported }), (failure: unknown) => ({ failure }));
  for (let i = 0; i < 20 && !workers[0]?.posted.length; i++) await Promise.resolve();
  expect(workers[0].posted).toHaveLength(1);
  return { worker: workers[0], outcome, started };
}

afterEach(() => {
  vi.useRealTimers();
});

describe('importInWorker', () => {
  it('sends one request with the compiled engine and hands the bytes over', async () => {
    const { worker, outcome, started } = await start();
    const [{ message, transfer }] = worker.posted;
    expect(message).toMatchObject({
      type: 'import', engine: COMPILED, memoryCap: IMPORT_MEMORY_CAP, kind: 'pdf', fileName: 'box.pdf',
      width: 1152, height: 1152,
    });
    expect(transfer).toEqual([message.content]);
    expect(new Uint8Array(message.content as ArrayBuffer)).toEqual(new Uint8Array([37, 80, 68, 70]));
    expect(started).not.toHaveBeenCalled();
    worker.answer({ type: 'started' });
    expect(started).toHaveBeenCalledTimes(1);
    expect(worker.terminated).toBe(false);
    worker.answer({ type: 'imported', project: '{"korvantile":2}' });
    expect(await outcome).toEqual({ imported: { project: '{"korvantile":2}' } });
    expect(worker.terminated).toBe(true);
  });

  it('passes on the note of an import the importer cut short', async () => {
    const { worker, outcome } = await start();
    worker.answer({ type: 'imported', project: '{"korvantile":2}', note: 'The file was imported only in part.' });
    expect(await outcome).toEqual({ imported: { project: '{"korvantile":2}', note: 'The file was imported only in part.' } });
  });

  it('sends text as text, with the SVG options', async () => {
    const { worker } = await start({ ...PDF_JOB, kind: 'svg', content: '<svg/>', svgDpi: 72, fitArtboard: true });
    const [{ message, transfer }] = worker.posted;
    expect(message).toMatchObject({ kind: 'svg', content: '<svg/>', svgDpi: 72, fitArtboard: true });
    expect(transfer).toEqual([]);
  });

  it.each([
    ['the engine\'s sentence', (w: FakeWorker) => w.answer({ type: 'failed', message: 'Not a readable DXF file.' }),
      'Not a readable DXF file.'],
    ['the worker\'s memory sentence', (w: FakeWorker) => w.answer({ type: 'failed', message: TOO_MUCH_MEMORY }),
      TOO_MUCH_MEMORY],
    ['a worker that failed to run', (w: FakeWorker) => w.onerror?.({ message: 'SyntaxError' } as ErrorEvent),
      IMPORTER_UNAVAILABLE],
  ])('ends the worker and rejects with %s', async (_, happen, sentence) => {
    const { worker, outcome } = await start();
    happen(worker);
    expect(await outcome).toEqual({ failure: sentence });
    expect(worker.terminated).toBe(true);
  });

  it('a Cancel ends the worker at once; its late answer changes nothing', async () => {
    const cancel = new AbortController();
    const { worker, outcome } = await start(PDF_JOB, { signal: cancel.signal });
    worker.answer({ type: 'started' });
    cancel.abort();
    const { failure } = (await outcome) as { failure: unknown };
    expect(failure).toBeInstanceOf(ImportCancelled);
    expect(worker.terminated).toBe(true);
    expect(worker.onmessage).toBeNull();
  });

  it('a Cancel before the worker exists starts none', async () => {
    const cancel = new AbortController();
    cancel.abort();
    const created = vi.fn();
    const failure = await importInWorker(PDF_JOB, { signal: cancel.signal, engine: async () => null, createWorker: created })
      .catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(ImportCancelled);
    expect(created).not.toHaveBeenCalled();
  });

  it('ends an import that outlasts its budget', async () => {
    vi.useFakeTimers();
    const { worker, outcome } = await start(PDF_JOB, { budgetMs: 5000 });
    worker.answer({ type: 'started' });
    vi.advanceTimersByTime(4999);
    expect(worker.terminated).toBe(false);
    vi.advanceTimersByTime(1);
    expect(worker.terminated).toBe(true);
    expect(await outcome).toEqual({ failure: TOO_SLOW });
    // The budget's default is a minute.
    expect(IMPORT_TIME_BUDGET_MS).toBe(60_000);
  });

  it('a worker that cannot be made is a sentence, not a throw', async () => {
    const failure = await importInWorker(PDF_JOB, {
      engine: async () => null,
      createWorker: () => { throw new Error('no workers here'); },
    }).catch((e: unknown) => e);
    expect(failure).toBe(IMPORTER_UNAVAILABLE);
  });

  it('a shell that cannot hand a compiled module over sends none', async () => {
    const { worker } = await start(PDF_JOB, {}, () => {
      const w = new FakeWorker();
      const post = w.postMessage.bind(w);
      w.postMessage = (m, t) => {
        if (m.engine) throw new DOMException('could not be cloned', 'DataCloneError');
        post(m, t);
      };
      return w;
    });
    expect(worker.posted[0].message.engine).toBeNull();
  });
});

describe('importFailureText', () => {
  it.each([
    ['an engine sentence', 'No vector artwork was found in the PDF.', 'No vector artwork was found in the PDF.'],
    ['an aborted engine', new WebAssembly.RuntimeError('Aborted(). Build with -s ASSERTIONS=1 for more info.'),
      TOO_MUCH_MEMORY],
    ['a trap', new WebAssembly.RuntimeError('unreachable'), IMPORTER_STOPPED],
    ['an exhausted stack', new RangeError('Maximum call stack size exceeded'), TOO_DEEP],
    ['another error', new TypeError('x is not a function'), 'x is not a function'],
  ])('%s', (_, thrown, sentence) => {
    expect(importFailureText(thrown)).toBe(sentence);
  });
});
