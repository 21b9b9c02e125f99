import { describe, expect, it } from 'vitest';
import { makeStore } from '../store/testing';
import { compactHasContent, contentScanner } from './snapshotContent';
import { openSlices, stageText, type TextSlices } from './snapshotMaker';

const bytes = (s: string) => new TextEncoder().encode(s);

/** A reading of fixed slices. */
const slicesOf = (...texts: string[]): TextSlices & { asked: number } => {
  const list = texts.map(bytes);
  const r = { asked: 0, next: () => list[r.asked++] ?? new Uint8Array(0) };
  return r;
};

describe('staging a text in slices', () => {
  it('stages every slice of the reading in order, at the offsets they follow', async () => {
    const { store } = makeStore();
    for (let i = 0; i < 6; i++) store.editor.addRect(i, i, 4, 4);
    const whole = store.editor.toJsonCompact();
    for (const size of [1, 13, 100, whole.length, whole.length + 10]) {
      const got: { key: string; at: number; bytes: Uint8Array }[] = [];
      const r = await stageText(openSlices(store.editor, size), 'tab-1', async (key, at, b) => { got.push({ key, at, bytes: b }); });
      expect(r).toEqual({ content: true, bytes: whole.length });
      expect(got.every((g) => g.key === 'tab-1' && g.bytes.length <= size)).toBe(true);
      expect(got.map((g) => g.at)).toEqual(got.map((_, i) => got.slice(0, i).reduce((n, g) => n + g.bytes.length, 0)));
      const joined = new Uint8Array(whole.length);
      got.forEach((g) => joined.set(g.bytes, g.at));
      expect(joined).toEqual(whole);
    }
  });

  it('stages nothing of a short text without content', async () => {
    const slices = slicesOf('{"sheets":[{"doc":{"layers":[]}}]}');
    const staged: number[] = [];
    expect(await stageText(slices, 'tab-1', async (_k, at) => { staged.push(at); })).toEqual({ content: false, bytes: 0 });
    expect(staged).toEqual([]);
  });

  it('stops at the first part that fails, sending nothing after it', async () => {
    const slices = slicesOf('{"a":', '"b"', ',"c":1', '}');
    const staged: number[] = [];
    await expect(stageText(slices, 'tab-1', async (_k, at) => {
      if (at === 8) throw 'Could not write recovery snapshot: disk full';
      staged.push(at);
    })).rejects.toBe('Could not write recovery snapshot: disk full');
    expect(staged).toEqual([0, 5]);
    // The slice after the failing one was read ahead, none later.
    expect(slices.asked).toBe(4);
  });

  it('answers a reading that a newer one replaced with a failure', () => {
    const { store } = makeStore();
    const old = openSlices(store.editor, 10);
    openSlices(store.editor, 10);
    expect(() => old.next()).toThrow('That reading of the project text was replaced by a newer one.');
  });
});

describe('content in slices', () => {
  const full = '{"sheets":[{"doc":{"layers":[{"objects":[{"id":1}]}]}}]}';
  const empty = '{"sheets":[{"doc":{"layers":[{"objects":[]}],"name":"\\"objects\\":[{"}}]}';
  it.each([1, 2, 3, 5, 11, 12, 13, 200])('finds what the whole text holds, in slices of %i bytes', (size) => {
    for (const text of [full, empty]) {
      const b = bytes(text);
      // Every split point too: the pattern may begin in one slice and end in the next.
      for (let start = 0; start < Math.min(size, b.length); start++) {
        const scan = contentScanner();
        scan.feed(b.subarray(0, start));
        for (let at = start; at < b.length; at += size) scan.feed(b.subarray(at, at + size));
        expect(scan.found()).toBe(compactHasContent(b));
      }
    }
    expect(compactHasContent(bytes(full))).toBe(true);
    expect(compactHasContent(bytes(empty))).toBe(false);
  });
});
