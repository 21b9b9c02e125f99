// Previews that follow the user's edits keep only the newest answer: one
// request in flight per consumer, the newest waiting behind it, and an
// answer to a request that was superseded is dropped.
import type { Editor } from '../engine/editor';
import { compactHasContent } from '../shell/snapshotContent';
import { ENGINE_STOPPED } from '../engine/binding';

export class LatestRequest<T> {
  private running = false;
  private queued: (() => Promise<T>) | null = null;
  private generation = 0;

  constructor(private readonly deliver: (result: { ok: true; value: T } | { ok: false; error: unknown }) => void) {}

  /** Asks for a new answer; any earlier request not yet answered is superseded. */
  request(run: () => Promise<T>): void {
    this.generation += 1;
    this.queued = run;
    if (!this.running) void this.pump();
  }

  /** Drops whatever is in flight or queued (the consumer no longer wants an answer). */
  cancel(): void {
    this.generation += 1;
    this.queued = null;
  }

  private async pump(): Promise<void> {
    while (this.queued) {
      const run = this.queued;
      this.queued = null;
      const mine = this.generation;
      this.running = true;
      let result: { ok: true; value: T } | { ok: false; error: unknown };
      try {
        result = { ok: true, value: await run() };
      } catch (error) {
        result = { ok: false, error };
      }
      this.running = false;
      if (mine === this.generation) this.deliver(result);
    }
  }
}

/**
 * A project's compact text as UTF-8 bytes in a Blob of text, which the bridge
 * carries as its bytes (a large project's text is never one string), and
 * whether some artboard holds an object.
 */
export interface ProjectText {
  doc: Blob;
  content: boolean;
}

const TEXT_TYPE = 'text/plain;charset=utf-8';
const textCache = new WeakMap<Editor, { changes: number; text: ProjectText }>();

/**
 * The project as compact JSON, written once per engine change however many
 * readers ask. Keyed on the engine's own change count alone: callers'
 * counters (store revisions, effect keys) are separate number spaces that can
 * meet while the documents differ.
 */
export function projectText(editor: Editor): ProjectText {
  const changes = editor.changeCount;
  const hit = textCache.get(editor);
  if (hit && hit.changes === changes) return hit.text;
  let bytes: Uint8Array;
  try {
    bytes = editor.toJsonCompact();
  } catch (failure) {
    // An engine that stopped: the text the tab last had, taken as holding work.
    const kept = stoppedText(editor, failure);
    return { doc: kept, content: true };
  }
  const kept = editor.lastText?.();
  const doc = kept && kept.changes === editor.changeCount ? kept.doc : new Blob([bytes as BlobPart], { type: TEXT_TYPE });
  const text = { doc, content: compactHasContent(bytes) };
  textCache.set(editor, { changes, text });
  return text;
}

/** After the engine stopped, the text the editor last had; any other failure is passed on. */
function stoppedText(editor: Editor, failure: unknown): Blob {
  const kept = failure === ENGINE_STOPPED ? editor.lastText?.() : undefined;
  if (!kept) throw failure;
  return kept.doc;
}

/** The project text the native commands read (`docJson`). */
export function docJson(editor: Editor): Blob {
  return projectText(editor).doc;
}

/** The project file's text, indented as a project file is written, as bytes in a Blob of text. */
export function savedText(editor: Editor): Blob {
  try {
    return new Blob(editor.toJsonChunks() as BlobPart[], { type: TEXT_TYPE });
  } catch (failure) {
    return stoppedText(editor, failure);
  }
}

/** What a keyed request ended with, as its consumer sees it. */
export type KeyedResult<T> = { ok: true; value: T; key: string; seconds: number } | { ok: false; error: unknown; key: string };

/**
 * Native work the user waits for (traces, line art, text outlines): every
 * request is sent at once under a new number, since a running native
 * computation cannot be cancelled, only disowned. Only the newest request's
 * answer is delivered. The key of the last finished request and the keys that
 * failed are kept, so automatic previews neither repeat a finished answer nor
 * retry settings that already failed.
 */
export class NewestRequest<T> {
  private number = 0;
  private pending = false;
  private finished: string | null = null;
  private readonly failed = new Set<string>();

  constructor(
    private readonly deliver: (result: KeyedResult<T>) => void,
    private readonly now: () => number = () => performance.now(),
  ) {}

  /** The newest request has not ended yet. */
  get running(): boolean { return this.pending; }

  /** The key of the newest request that answered, or null. */
  get lastFinishedKey(): string | null { return this.finished; }

  /** Whether an automatic request for `key` is worth sending. */
  due(key: string): boolean {
    return key !== this.finished && !this.failed.has(key);
  }

  hasFailed(key: string): boolean { return this.failed.has(key); }

  /** Starts `run` as the newest request; answers the request's number. */
  start(key: string, run: () => Promise<T>): number {
    const mine = ++this.number;
    this.pending = true;
    const began = this.now();
    run().then(
      (value) => {
        if (mine !== this.number) return;
        this.pending = false;
        this.finished = key;
        this.failed.delete(key);
        this.deliver({ ok: true, value, key, seconds: (this.now() - began) / 1000 });
      },
      (error: unknown) => {
        if (mine !== this.number) return;
        this.pending = false;
        this.failed.add(key);
        this.deliver({ ok: false, error, key });
      },
    );
    return mine;
  }

  /** Stops waiting: whatever is running is disowned and its answer dropped. */
  disown(): void {
    this.number += 1;
    this.pending = false;
  }
}
