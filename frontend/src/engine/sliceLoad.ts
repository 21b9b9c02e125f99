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

/** Characters of project text turned into UTF-8 per engine-sized step. */
const ENCODE_CHARS = SLICE_BYTES;

/**
 * The text's UTF-8 bytes, `chars` characters at a time; a surrogate pair is
 * never parted, so the pieces joined are the text's bytes encoded whole.
 */
export function* utf8Pieces(text: string, chars = ENCODE_CHARS): Generator<Uint8Array> {
  const encoder = new TextEncoder();
  const step = Math.max(2, chars);
  for (let at = 0; at < text.length;) {
    let end = Math.min(text.length, at + step);
    const last = text.charCodeAt(end - 1);
    if (end < text.length && last >= 0xd800 && last <= 0xdbff) end -= 1;
    yield encoder.encode(text.slice(at, end));
    at = end;
  }
}

/**
 * Runs `step` until it answers true, yielding a task whenever a task's time
 * is spent; rejects with `ImportCancelled` once the signal is raised.
 */
async function inTasks(step: () => boolean, options: SliceLoadOptions): Promise<void> {
  const { signal, onYield, now = () => performance.now() } = options;
  for (;;) {
    const start = now();
    do {
      if (step()) return;
    } while (now() - start < TASK_MS);
    await nextTask();
    onYield?.();
    if (signal?.aborted) throw new ImportCancelled();
  }
}

/**
 * Reads project text (a string or its UTF-8 bytes, whole or in pieces) into `editor`, as
 * `loadJson` does, yielding a task whenever a task's time is spent. Rejects
 * with the reader's sentence, and the document is then as it was.
 */
export async function loadProjectText(editor: Editor, text: string | ProjectBytes,
  options: SliceLoadOptions = {}): Promise<void> {
  if (options.signal?.aborted) throw new ImportCancelled();
  if ((typeof text === 'string' ? text.length : byteLength(text)) < WHOLE_BELOW) {
    if (typeof text === 'string') editor.loadJson(text);
    else editor.loadJsonBytes(text);
    return;
  }
  let bytes: ProjectBytes;
  if (typeof text === 'string') {
    // A large text (a project file as read) is encoded a piece at a time too:
    // encoding a hundred megabytes in one call holds the page for seconds.
    const pieces: Uint8Array[] = [];
    const encoding = utf8Pieces(text);
    await inTasks(() => {
      const next = encoding.next();
      if (!next.done) pieces.push(next.value);
      return next.done === true;
    }, options);
    bytes = pieces;
  } else {
    bytes = text;
  }
  editor.beginLoadBytes(bytes);
  try {
    await inTasks(() => editor.continueLoad(SLICE_BYTES), options);
  } catch (failure) {
    // A load that failed has ended in the engine already; one cancelled ends here.
    if (failure instanceof ImportCancelled) editor.cancelLoad();
    throw failure;
  }
}
