// Previews that follow the user's edits keep only the newest answer: one
// request in flight per consumer, the newest waiting behind it, and an
// answer to a request that was superseded is dropped.
import type { Editor } from '../engine/editor';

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

const docJsonCache = new WeakMap<Editor, { revision: number; json: string }>();

/** The project as JSON, written once per engine revision however many previews ask. */
export function docJson(editor: Editor, revision: number): string {
  const hit = docJsonCache.get(editor);
  if (hit && hit.revision === revision) return hit.json;
  const json = editor.toJson();
  docJsonCache.set(editor, { revision, json });
  return json;
}
