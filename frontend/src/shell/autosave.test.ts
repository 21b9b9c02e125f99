import { describe, expect, it, vi } from 'vitest';
import type { RecoveryEntry } from '../bridge/commands';
import { makeStore } from '../store/testing';
import { Autosave, AUTOSAVE_TICK_MS, tabKey } from './autosave';
import { hasContent } from './snapshotContent';

/** What a write sent of each tab: its text, or its key alone. */
const sentOf = async (entries: RecoveryEntry[]) => Promise.all(entries.map(async (e) =>
  e.doc === undefined ? `${e.key} unchanged` : `${e.key} ${typeof e.doc === 'string' ? e.doc : await e.doc.text()}`));

function setUp(options: { failWrites?: boolean; refuse?: (entries: RecoveryEntry[]) => string | null } = {}) {
  const { store } = makeStore();
  store.setShowStart(false);
  let clock = 0;
  const writes: { at: number; entries: RecoveryEntry[] }[] = [];
  const attempts: number[] = [];
  const prepared: string[] = [];
  const autosave = new Autosave({
    now: () => clock,
    state: store.getState,
    write: async (entries) => {
      attempts.push(clock);
      if (options.failWrites) throw 'Could not write recovery snapshot: disk full';
      const refusal = options.refuse?.(entries);
      if (refusal) throw refusal;
      writes.push({ at: clock, entries });
    },
    written: (at) => store.setLastAutosaveAt(at),
    prepare: async (json) => {
      if (typeof json !== 'string') {
        prepared.push(await (json.doc as Blob).text());
        return json;
      }
      prepared.push(json);
      return { content: hasContent(json), doc: new Blob([json], { type: 'text/plain;charset=utf-8' }) };
    },
  });
  store.subscribe(() => autosave.observe(store.getState()));
  const runUntil = async (ms: number) => {
    while (clock + AUTOSAVE_TICK_MS <= ms) {
      clock += AUTOSAVE_TICK_MS;
      await autosave.tick();
    }
  };
  return { store, writes, attempts, prepared, runUntil, autosave };
}

describe('autosave', () => {
  it('writes a change made right after start at the first tick two minutes on', async () => {
    const { store, writes, runUntil } = setUp();
    store.editor.addRect(0, 0, 10, 10);
    store.bump();
    await runUntil(119_999);
    expect(writes).toEqual([]);
    await runUntil(120_000);
    expect(writes.map((w) => w.at)).toEqual([120_000]);
    expect(store.getState().lastAutosaveAt).toBe(120_000);
    // The next edit is written one interval after the last snapshot.
    await runUntil(135_000);
    store.editor.addRect(5, 5, 10, 10);
    store.bump();
    await runUntil(239_999);
    expect(writes).toHaveLength(1);
    await runUntil(240_000);
    expect(writes.map((w) => w.at)).toEqual([120_000, 240_000]);
  });

  it('never writes dirty tabs whose documents are empty', async () => {
    const { store, writes, runUntil } = setUp();
    store.toggleGrid();
    await runUntil(600_000);
    expect(writes).toEqual([]);
  });

  it('does nothing while off or while the Start screen is shown', async () => {
    const { store, writes, runUntil } = setUp();
    store.editor.addRect(0, 0, 10, 10);
    store.bump();
    store.setAutosaveEnabled(false);
    await runUntil(300_000);
    store.setAutosaveEnabled(true);
    store.setShowStart(true);
    await runUntil(600_000);
    expect(writes).toEqual([]);
  });

  it('restarts the interval when the last dirty tab is saved', async () => {
    const { store, writes, runUntil } = setUp();
    store.editor.addRect(0, 0, 10, 10);
    store.bump();
    await runUntil(90_000);
    store.markSaved();
    store.editor.addRect(5, 5, 10, 10);
    store.bump();
    await runUntil(200_000);
    expect(writes).toEqual([]);
    await runUntil(210_000);
    expect(writes.map((w) => w.at)).toEqual([210_000]);
  });

  it('retries a failed write at the next tick', async () => {
    const { store, attempts, runUntil } = setUp({ failWrites: true });
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    store.editor.addRect(0, 0, 10, 10);
    store.bump();
    await runUntil(135_000);
    expect(attempts).toEqual([120_000, 135_000]);
    expect(store.getState().lastAutosaveAt).toBeNull();
    expect(warn).toHaveBeenCalledWith('autosave failed', 'Could not write recovery snapshot: disk full');
    warn.mockRestore();
  });

  it('writes nothing at a tick with nothing changed, and only the changed text when one tab changed', async () => {
    const { store, writes, prepared, runUntil } = setUp();
    const first = store.getState().projects[0];
    store.editor.addRect(0, 0, 10, 10);
    store.bump();
    store.newProject(200, 200, 'mm');
    store.editor.addRect(1, 1, 5, 5);
    store.bump();
    const second = store.getState().projects[1];
    await runUntil(120_000);
    expect(writes).toHaveLength(1);
    expect(writes[0].entries.map((e) => e.key)).toEqual([tabKey(first), tabKey(second)]);
    expect(prepared).toHaveLength(2);
    // An interval later with no edit: no write, no text made.
    await runUntil(600_000);
    expect(writes).toHaveLength(1);
    expect(prepared).toHaveLength(2);
    // One tab changes: its text goes, the other by its key.
    second.editor.addRect(2, 2, 5, 5);
    store.bump();
    await runUntil(720_000);
    expect(writes).toHaveLength(2);
    expect(prepared).toHaveLength(3);
    expect(await sentOf(writes[1].entries)).toEqual([`${tabKey(first)} unchanged`,
      `${tabKey(second)} ${new TextDecoder().decode(second.editor.toJsonCompact())}`]);
    expect(writes[1].entries[0].docPath).toBe(first.docPath);
  });

  it('sends every text at once when the native side no longer holds an unchanged one', async () => {
    const refusal = 'Could not write recovery snapshot: the last snapshot holds no text under "tab-1"';
    const { store, writes, attempts, runUntil } = setUp({
      refuse: (entries) => (entries.some((e) => e.doc === undefined) ? refusal : null),
    });
    store.editor.addRect(0, 0, 10, 10);
    store.bump();
    store.newProject(200, 200, 'mm');
    store.editor.addRect(1, 1, 5, 5);
    store.bump();
    await runUntil(120_000);
    store.editor.addRect(3, 3, 5, 5);
    store.bump();
    await runUntil(240_000);
    expect(attempts).toEqual([120_000, 240_000, 240_000]);
    expect(writes.map((w) => w.entries.every((e) => e.doc !== undefined))).toEqual([true, true]);
  });

  it('checks an empty tab once per change', async () => {
    const { store, writes, prepared, runUntil } = setUp();
    store.toggleGrid();
    await runUntil(120_000);
    const made = prepared.length;
    expect(made).toBe(1);
    await runUntil(600_000);
    expect(prepared.length).toBe(made);
    expect(writes).toEqual([]);
  });
});
