// Sends a changed tab's project text for the recovery snapshot in slices:
// the engine hands the text out a slice at a time (a reading of the text as
// it stood when the reading began), and each slice is staged natively under the
// tab's key before the next is read, so no task of the page's main thread
// writes, copies or sends the whole text of a large project. Nothing reaches
// the snapshot file until the write that names the staged texts; a failure
// on the way leaves the last whole snapshot as it was.
import type { Editor } from '../engine/editor';
import { contentScanner } from './snapshotContent';
import { nextTask } from '../engine/sliceLoad';

/** Bytes per slice: about a millisecond of the engine's and the bridge's work each. */
export const SLICE_BYTES = 1 << 20;

/** Adds bytes to the text staged under a key that holds `at` bytes so far (0 begins it). */
export type StageText = (key: string, at: number, bytes: Uint8Array) => Promise<unknown>;

export interface StagedText {
  /** Whether some artboard holds an object; without, nothing was staged unless the text was longer than a slice. */
  content: boolean;
  /** Bytes staged under the key: the whole text. */
  bytes: number;
}

/** A reading of a project text, a slice per call; an empty slice at its end. */
export interface TextSlices {
  next(): Uint8Array;
}

/** Begins a reading of the editor's compact text as it is now. */
export function openSlices(editor: Editor, sliceBytes = SLICE_BYTES): TextSlices {
  const reading = editor.openTextSlices();
  return { next: () => editor.textSlice(reading, sliceBytes) };
}

/**
 * Stages a reading's text under `key`, a slice per task, each sent before
 * the next is read. A text of one slice without content is not staged at all.
 */
export async function stageText(slices: TextSlices, key: string, stage: StageText): Promise<StagedText> {
  const scan = contentScanner();
  let slice = slices.next();
  scan.feed(slice);
  // One slice ahead: a short text is whole before anything is sent.
  let following = slice.length ? slices.next() : slice;
  if (following.length === 0 && !scan.found()) return { content: false, bytes: 0 };
  let at = 0;
  while (slice.length) {
    await stage(key, at, slice);
    await nextTask();
    at += slice.length;
    slice = following;
    if (slice.length) {
      scan.feed(slice);
      following = slices.next();
    }
  }
  return { content: scan.found(), bytes: at };
}
