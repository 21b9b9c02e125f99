// Project text read into an engine document a slice at a time: the page's
// engine is one thread with the page, so a large project read in one call
// would hold every tab, the canvas and the input for seconds. Between tasks
// the page paints and answers; the document stays as it was until the last
// slice makes the project live.
import type { Editor } from './editor';
import { ImportCancelled } from './importClient';
import { byteLength, type ProjectBytes } from './projectBytes';

/** Bytes the engine reads per call: a few milliseconds of work. */
export const SLICE_BYTES = 1 << 18;
/** The page's time per task before it yields (calls are made until it is spent). */
const TASK_MS = 12;
/** Text shorter than this is read in one call, as it always was. */
const WHOLE_BELOW = 1 << 20;

/**
 * Resolves in a later task of its own, once the page has had its turn. A
 * message, not a timer: a held or throttled clock never holds it back.
 */
export function nextTask(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

export interface SliceLoadOptions {
  /** Ends the load; it then rejects with `ImportCancelled` and the document is as it was. */
  signal?: AbortSignal;
  /** Called between tasks (the tests count the page's turns with it). */
  onYield?: () => void;
  /** The clock the task budget is read from. */
  now?: () => number;
}

/**
 * Reads project text (a string or its UTF-8 bytes, whole or in pieces) into `editor`, as
 * `loadJson` does, yielding a task whenever a task's time is spent. Rejects
 * with the reader's sentence, and the document is then as it was.
 */
export async function loadProjectText(editor: Editor, text: string | ProjectBytes,
  options: SliceLoadOptions = {}): Promise<void> {
  const { signal, onYield, now = () => performance.now() } = options;
  if (signal?.aborted) throw new ImportCancelled();
  if ((typeof text === 'string' ? text.length : byteLength(text)) < WHOLE_BELOW) {
    if (typeof text === 'string') editor.loadJson(text);
    else editor.loadJsonBytes(text);
    return;
  }
  editor.beginLoadBytes(typeof text === 'string' ? new TextEncoder().encode(text) : text);
  let cancelled = false;
  try {
    for (;;) {
      const start = now();
      do {
        if (editor.continueLoad(SLICE_BYTES)) return;
      } while (now() - start < TASK_MS);
      await nextTask();
      onYield?.();
      if (signal?.aborted) {
        cancelled = true;
        throw new ImportCancelled();
      }
    }
  } finally {
    // A load that failed has ended in the engine already.
    if (cancelled) editor.cancelLoad();
  }
}
