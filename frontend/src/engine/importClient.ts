// The page's side of an import: every PDF, EPS, AI, DXF and SVG file is read
// by a worker of its own with its own engine instance, under a memory cap
// and a time budget, and comes back as project text for the page's engine
// to load. The page's engine never runs an importer, so a file that aborts,
// hangs or exhausts the importer takes no open tab with it.
import { compiledEngine, type CompiledEngine } from './loader';
import {
  IMPORTER_UNAVAILABLE, type ImportAnswer, type ImportedProject, type ImportJob, type ImportRequest, TOO_SLOW,
} from './importMessages';

/**
 * An import worker's engine may grow to this much memory: enough for a
 * drawing of 200,000 short polylines and its compact project text.
 */
export const IMPORT_MEMORY_CAP = 1024 * 1024 * 1024;
/** An import still running after this long is ended. */
export const IMPORT_TIME_BUDGET_MS = 60_000;

declare global {
  // A page-level override of the import memory cap (the page tests use a
  // small one to make an ordinary file too large); absent in normal runs.
  var __KV_IMPORT_MEMORY_CAP__: number | undefined;
}

/** The part of a Worker the client uses (a fake one in the unit tests). */
export interface ImportWorkerLike {
  postMessage(message: ImportRequest, transfer?: Transferable[]): void;
  terminate(): void;
  onmessage: ((event: MessageEvent<ImportAnswer>) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
}

/** The bundled worker script, emitted as /assets/import.worker-<hash>.js. */
export function createImportWorker(): ImportWorkerLike {
  return new Worker(new URL('./importWorker.ts', import.meta.url), { type: 'module' }) as unknown as ImportWorkerLike;
}

/** What an import ended by the user's Cancel rejects with: nothing to report. */
export class ImportCancelled extends Error {
  constructor() {
    super('The import was cancelled.');
  }
}

export function isImportCancelled(thrown: unknown): boolean {
  return thrown instanceof ImportCancelled;
}

export interface ImportOptions {
  /** The user's Cancel: ends the worker at once. */
  signal?: AbortSignal;
  /** Called once the worker's importer has started reading the file. */
  onStarted?: () => void;
  budgetMs?: number;
  memoryCap?: number;
  createWorker?: () => ImportWorkerLike;
  engine?: () => Promise<CompiledEngine>;
}

function handOver(content: string | Uint8Array): { content: string | ArrayBuffer; transfer: Transferable[] } {
  if (typeof content === 'string') return { content, transfer: [] };
  const whole = content.byteOffset === 0 && content.byteLength === content.buffer.byteLength;
  const buffer = (whole ? content.buffer : content.slice().buffer) as ArrayBuffer;
  return { content: buffer, transfer: [buffer] };
}

/**
 * Reads one file in a new worker and answers the project text (with the
 * note of an import cut short, if it was). A failure
 * rejects with its sentence (the engine's own, or one of the import
 * sentences); a cancelled import with `ImportCancelled`. The worker is
 * ended in every case.
 */
export async function importInWorker(job: ImportJob, options: ImportOptions = {}): Promise<ImportedProject> {
  const code = await (options.engine ?? compiledEngine)().catch(() => null);
  const { signal } = options;
  if (signal?.aborted) throw new ImportCancelled();
  const { content, transfer } = handOver(job.content);
  const request: ImportRequest = {
    type: 'import', engine: code,
    memoryCap: options.memoryCap ?? globalThis.__KV_IMPORT_MEMORY_CAP__ ?? IMPORT_MEMORY_CAP,
    kind: job.kind, content, fileName: job.fileName, width: job.width, height: job.height,
    svgDpi: job.svgDpi, fitArtboard: job.fitArtboard,
  };
  return new Promise<ImportedProject>((resolve, reject) => {
    let worker: ImportWorkerLike;
    try {
      worker = (options.createWorker ?? createImportWorker)();
    } catch {
      reject(IMPORTER_UNAVAILABLE);
      return;
    }
    let timer: ReturnType<typeof setTimeout> | undefined;
    const end = (settle: () => void) => {
      clearTimeout(timer);
      signal?.removeEventListener('abort', cancel);
      worker.onmessage = null;
      worker.onerror = null;
      worker.terminate();
      settle();
    };
    const cancel = () => end(() => reject(new ImportCancelled()));
    signal?.addEventListener('abort', cancel, { once: true });
    timer = setTimeout(() => end(() => reject(TOO_SLOW)), options.budgetMs ?? IMPORT_TIME_BUDGET_MS);
    worker.onmessage = (event) => {
      const answer = event.data;
      if (answer.type === 'started') options.onStarted?.();
      else if (answer.type === 'imported') {
        const { project, note } = answer;
        end(() => resolve(note ? { project, note } : { project }));
      }
      else end(() => reject(answer.message));
    };
    worker.onerror = (event) => {
      event?.preventDefault?.();
      end(() => reject(IMPORTER_UNAVAILABLE));
    };
    try {
      worker.postMessage(request, transfer);
    } catch {
      // A shell that cannot hand a compiled module to a worker: it compiles its own.
      worker.postMessage({ ...request, engine: null }, transfer);
    }
  });
}
