import { describe, expect, it, vi } from 'vitest';
import type { RecoveryProject } from '../bridge/commands';
import { makeStore } from '../store/testing';
import { Autosave, AUTOSAVE_TICK_MS } from './autosave';

function setUp(options: { failWrites?: boolean } = {}) {
  const { store } = makeStore();
  store.setShowStart(false);
  let clock = 0;
  const writes: { at: number; entries: RecoveryProject[] }[] = [];
  const attempts: number[] = [];
  const autosave = new Autosave({
    now: () => clock,
    state: store.getState,
    write: async (entries) => {
      attempts.push(clock);
      if (options.failWrites) throw 'Could not write recovery snapshot: disk full';
      writes.push({ at: clock, entries });
    },
    written: (at) => store.setLastAutosaveAt(at),
  });
  store.subscribe(() => autosave.observe(store.getState()));
  const runUntil = async (ms: number) => {
    while (clock + AUTOSAVE_TICK_MS <= ms) {
      clock += AUTOSAVE_TICK_MS;
      await autosave.tick();
    }
  };
  return { store, writes, attempts, runUntil, autosave };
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
    await runUntil(239_999);
    expect(writes).toHaveLength(1);
    await runUntil(240_000);
    expect(writes).toHaveLength(2);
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
});
