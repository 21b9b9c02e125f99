import { describe, expect, it, vi } from 'vitest';
import type { RecoveryEntry } from '../bridge/commands';
import { makeStore } from '../store/testing';
import { Autosave, AUTOSAVE_TICK_MS, tabKey } from './autosave';
import { recoveryNativeFake } from './recoveryNativeFake';

/** What a write sent of each tab: its text (whole or staged), or its key alone. */
const sentOf = (entries: RecoveryEntry[], staged: Map<string, string>) => Promise.all(entries.map(async (e) =>
  e.staged !== undefined ? `${e.key} ${staged.get(e.key!)}`
    : e.doc === undefined ? `${e.key} unchanged` : `${e.key} ${typeof e.doc === 'string' ? e.doc : await e.doc.text()}`));

const compactText = (p: { editor: { toJsonCompact(): Uint8Array } }) => new TextDecoder().decode(p.editor.toJsonCompact());

function setUp(options: { failWrites?: boolean; refuse?: (entries: RecoveryEntry[]) => string | null;
  sliceBytes?: number; failStage?: (key: string, at: number) => boolean;
  duringStage?: (key: string, at: number) => void } = {}) {
  const { store } = makeStore();
  store.setShowStart(false);
  let clock = 0;
  const native = recoveryNativeFake();
  const writes: { at: number; entries: RecoveryEntry[] }[] = [];
  const attempts: number[] = [];
  /** Every text staged, joined, by key: the last one under each key. */
  const staged = new Map<string, string>();
  const parts: Uint8Array[] = [];
  const stagings: string[] = [];
  const autosave = new Autosave({
    now: () => clock,
    state: store.getState,
    write: async (entries) => {
      attempts.push(clock);
      if (options.failWrites) throw 'Could not write recovery snapshot: disk full';
      const refusal = options.refuse?.(entries);
      if (refusal) throw refusal;
      await native.write(entries);
      writes.push({ at: clock, entries });
    },
    stage: async (key, at, bytes) => {
      options.duringStage?.(key, at);
      if (options.failStage?.(key, at)) throw 'Could not write recovery snapshot: disk full';
      if (at === 0) stagings.push(key);
      parts.push(bytes);
      staged.set(key, (at === 0 ? '' : staged.get(key) ?? '') + new TextDecoder().decode(bytes, { stream: false }));
      return native.stage(key, at, bytes);
    },
    written: (at) => store.setLastAutosaveAt(at),
    sliceBytes: options.sliceBytes,
  });
  store.subscribe(() => autosave.observe(store.getState()));
  const runUntil = async (ms: number) => {
    while (clock + AUTOSAVE_TICK_MS <= ms) {
      clock += AUTOSAVE_TICK_MS;
      await autosave.tick();
    }
  };
  return { store, writes, attempts, staged, stagings, parts, native, runUntil, autosave };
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
    const { store, writes, stagings, staged, native, runUntil } = setUp();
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
    expect(stagings).toHaveLength(2);
    // An interval later with no edit: no write, no text made.
    await runUntil(600_000);
    expect(writes).toHaveLength(1);
    expect(stagings).toHaveLength(2);
    // One tab changes: its text goes, the other by its key.
    second.editor.addRect(2, 2, 5, 5);
    store.bump();
    await runUntil(720_000);
    expect(writes).toHaveLength(2);
    expect(stagings).toHaveLength(3);
    expect(await sentOf(writes[1].entries, staged)).toEqual([`${tabKey(first)} unchanged`,
      `${tabKey(second)} ${compactText(second)}`]);
    expect(writes[1].entries[0].docPath).toBe(first.docPath);
    expect(native.file?.map((p) => p.doc)).toEqual([compactText(first), compactText(second)]);
  });

  it('sends every text at once when the native side no longer holds an unchanged one', async () => {
    const refusal = 'Could not write recovery snapshot: the last snapshot holds no text under "tab-1"';
    const { store, writes, attempts, runUntil } = setUp({
      refuse: (entries) => (entries.some((e) => e.doc === undefined && e.staged === undefined) ? refusal : null),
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
    expect(writes.map((w) => w.entries.every((e) => e.staged !== undefined))).toEqual([true, true]);
  });

  it('checks an empty tab once per change, staging nothing of it', async () => {
    const { store, writes, stagings, runUntil } = setUp();
    const readings = vi.spyOn(store.editor, 'openTextSlices');
    store.toggleGrid();
    await runUntil(120_000);
    expect(readings).toHaveBeenCalledTimes(1);
    await runUntil(600_000);
    expect(readings).toHaveBeenCalledTimes(1);
    expect(stagings).toEqual([]);
    expect(writes).toEqual([]);
  });

  describe('in slices', () => {
    const twoTabs = (store: ReturnType<typeof makeStore>['store']) => {
      store.editor.addRect(0, 0, 10, 10);
      store.editor.setObjectName(store.editor.objectSummaries()[0].id, 'é😀 "quoted" \\ name');
      store.bump();
      store.newProject(200, 200, 'mm');
      for (let i = 0; i < 5; i++) store.editor.addEllipse(i, i, 5, 5);
      store.bump();
      return store.getState().projects;
    };

    it('stages each changed text in order, part after part, and the file holds the texts whole', async () => {
      const { store, native, parts, writes, runUntil } = setUp({ sliceBytes: 97 });
      const tabs = twoTabs(store);
      await runUntil(120_000);
      expect(parts.length).toBeGreaterThan(6);
      expect(parts.every((p) => p.length <= 97)).toBe(true);
      expect(native.file).toEqual(tabs.map((p) => ({ docPath: p.docPath, doc: compactText(p) })));
      expect(writes[0].entries.map((e) => [e.key, e.staged])).toEqual(
        tabs.map((p) => [tabKey(p), p.editor.toJsonCompact().length]));
      expect(native.stagedKeys()).toEqual([]);
    });

    it('keeps the last whole snapshot when a part fails, and writes the new one at the next tick', async () => {
      let failing = false;
      const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
      const { store, native, attempts, runUntil } = setUp({ sliceBytes: 64,
        failStage: (key, at) => failing && key === 'tab-2' && at >= 128 });
      const tabs = twoTabs(store);
      await runUntil(120_000);
      const before = structuredClone(native.file);
      expect(before).toHaveLength(2);
      tabs.forEach((p, i) => p.editor.addRect(20 + i, 20, 3, 3));
      store.bump();
      failing = true;
      await runUntil(240_000);
      // Nothing was written: the file is the last whole snapshot.
      expect(attempts).toEqual([120_000]);
      expect(native.file).toEqual(before);
      expect(warn).toHaveBeenCalledWith('autosave failed', expect.stringContaining('disk full'));
      failing = false;
      await runUntil(255_000);
      expect(attempts).toEqual([120_000, 255_000]);
      expect(native.file?.map((p) => p.doc)).toEqual(tabs.map(compactText));
      warn.mockRestore();
    });

    it('writes the text as it was when its reading began, however the tab is edited meanwhile', async () => {
      let edit: (() => void) | null = null;
      const { store, native, runUntil } = setUp({ sliceBytes: 50,
        duringStage: (_key, at) => { if (at === 100) edit?.(); } });
      const [first] = twoTabs(store);
      const before = [compactText(first), compactText(store.getState().projects[1])];
      edit = () => {
        first.editor.addRect(40, 40, 9, 9);
        first.editor.commit();
        edit = null;
      };
      await runUntil(120_000);
      expect(native.file?.map((p) => p.doc)).toEqual(before);
      expect(compactText(first)).not.toBe(before[0]);
      // The edit is in the next snapshot.
      await runUntil(240_000);
      expect(native.file?.[0].doc).toBe(compactText(first));
    });

    it('gives up quietly when a tab is closed while its text is staged', async () => {
      let close: (() => void) | null = null;
      const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
      const { store, native, attempts, runUntil } = setUp({ sliceBytes: 50,
        duringStage: (key, at) => { if (key === 'tab-2' && at === 50) close?.(); } });
      twoTabs(store);
      close = () => {
        store.closeProject(1);
        close = null;
      };
      await runUntil(120_000);
      expect(attempts).toEqual([]);
      expect(warn).not.toHaveBeenCalled();
      await runUntil(135_000);
      expect(native.file?.map((p) => p.doc)).toEqual([compactText(store.getState().projects[0])]);
      warn.mockRestore();
    });

    it('writes nothing when a tab it saw is saved while its text is staged', async () => {
      let save: (() => void) | null = null;
      const { store, native, attempts, runUntil } = setUp({ sliceBytes: 50,
        duringStage: (key, at) => { if (key === 'tab-2' && at === 50) save?.(); } });
      twoTabs(store);
      save = () => {
        store.markSaved();
        save = null;
      };
      await runUntil(120_000);
      expect(attempts).toEqual([]);
      expect(native.file).toBeNull();
      // The tab left dirty goes at the next tick.
      await runUntil(135_000);
      expect(native.file?.map((p) => p.doc)).toEqual([compactText(store.getState().projects[0])]);
    });
  });
});

