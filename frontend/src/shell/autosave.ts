// The crash-recovery autosave: a tick every 15 s writes the dirty tabs once
// the interval has passed since the work was last clean or last written.
// What costs the page is only what changed: a tick at which no dirty tab
// changed since the last snapshot writes nothing, a tab that did not change
// is sent by its key alone (the native side keeps its text from the last
// write), and a changed tab's text is staged natively a slice at a time
// (snapshotMaker.ts), so no task of the tick handles a whole large text.
// The write that names the staged texts replaces the snapshot file whole.
import type { RecoveryEntry } from '../bridge/commands';
import { ENGINE_STOPPED } from '../engine/binding';
import { projectText } from '../store/latestRequest';
import type { Project, StoreState } from '../store/state';
import { nextTask } from '../engine/sliceLoad';
import { openSlices, stageText, type StageText, type TextSlices } from './snapshotMaker';

export const AUTOSAVE_TICK_MS = 15_000;

export interface AutosaveDeps {
  now(): number;
  state(): StoreState;
  write(entries: RecoveryEntry[]): Promise<unknown>;
  /** Stages a part of a changed tab's text natively (`stage_recovery_text`). */
  stage: StageText;
  written(atMs: number): void;
  /** Bytes per staged part. */
  sliceBytes?: number;
}

/** The key under which the native side keeps a tab's last text. */
export const tabKey = (p: Project): string => `tab-${p.id}`;

/** A dirty tab as a tick found it. */
interface Seen {
  id: number;
  changes: number;
  docPath: string | null;
}

const sameTabs = (a: readonly Seen[], b: readonly Seen[]) =>
  a.length === b.length && a.every((s, i) => s.id === b[i].id && s.changes === b[i].changes && s.docPath === b[i].docPath);

export class Autosave {
  private reference: number;
  private inProgress = false;
  private hadDirty = false;
  /** The dirty tabs the last snapshot was made of (a tick that finds them unchanged does nothing). */
  private snapshotOf: Seen[] | null = null;
  /** Change counts of the texts the last write sent, by tab id. */
  private sent = new Map<number, number>();
  /** Change counts at which a tab had no content, by tab id. */
  private empty = new Map<number, number>();

  constructor(private readonly deps: AutosaveDeps) {
    this.reference = deps.now();
  }

  /** Called on every store change: going from dirty tabs to none restarts the interval. */
  observe(state: StoreState): void {
    const dirty = state.projects.some((p) => p.dirty);
    if (this.hadDirty && !dirty) this.reference = this.deps.now();
    this.hadDirty = dirty;
  }

  async tick(): Promise<void> {
    const s = this.deps.state();
    if (!s.autosaveEnabled || s.showStart || this.inProgress) return;
    const now = this.deps.now();
    if (now < this.reference + s.autosaveInterval * 60_000) return;
    const dirty = s.projects.filter((p) => p.dirty);
    const seen = dirty.map((p) => ({ id: p.id, changes: p.editor.changeCount, docPath: p.docPath }));
    if (this.snapshotOf && sameTabs(this.snapshotOf, seen)) return;
    this.inProgress = true;
    try {
      let made = await this.entries(dirty, seen, true);
      if (made.entries.length === 0) {
        this.snapshotOf = seen;
        return;
      }
      // A tab saved (or closed) while its text was being staged is no longer
      // what this tick saw: the next tick writes what is there then.
      if (!this.stillAsSeen(seen)) {
        this.snapshotOf = null;
        return;
      }
      try {
        await this.deps.write(made.entries);
      } catch (failure) {
        // The native side may no longer hold an unchanged tab's text (another
        // write replaced the snapshot): send every text anew instead.
        if (!made.entries.some(byKeyAlone)) throw failure;
        made = await this.entries(dirty, seen, false);
        if (!this.stillAsSeen(seen)) {
          this.snapshotOf = null;
          return;
        }
        await this.deps.write(made.entries);
      }
      this.sent = made.changes;
      this.snapshotOf = seen;
      const at = this.deps.now();
      this.reference = at;
      this.deps.written(at);
    } catch (failure) {
      this.sent.clear();
      this.snapshotOf = null;
      // A tab closed or saved on the way (its engine released, its text no
      // longer wanted) is no failure: the next tick writes what is there.
      if (this.stillAsSeen(seen)) console.warn('autosave failed', failure);
    } finally {
      this.inProgress = false;
    }
  }

  /** Whether every tab the tick saw is still open, dirty and under the path it had. */
  private stillAsSeen(seen: readonly Seen[]): boolean {
    const now = new Map(this.deps.state().projects.map((p) => [p.id, p]));
    return seen.every((t) => {
      const p = now.get(t.id);
      return !!p && p.dirty && p.docPath === t.docPath;
    });
  }

  /**
   * The entries of the dirty tabs with content, texts staged only where they
   * changed (or all, without `byKey`), in tab order, and the change count of
   * each text sent. The tabs are read one after the other, each reading in a
   * task of its own: a reading gives the text as its tab was when it began.
   */
  private async entries(dirty: readonly Project[], seen: readonly Seen[], byKey: boolean): Promise<Entries> {
    const out: Entries = { entries: [], changes: new Map() };
    for (const [i, p] of dirty.entries()) {
      const { docPath } = seen[i];
      const key = tabKey(p);
      if (i > 0) await nextTask();
      const changes = p.editor.changeCount;
      if (byKey && this.sent.get(p.id) === changes) {
        out.entries.push({ docPath, key });
        out.changes.set(p.id, changes);
        continue;
      }
      if (this.empty.get(p.id) === changes) continue;
      const entry = await this.staged(p, key, docPath, changes);
      if (!entry) continue;
      out.entries.push(entry);
      out.changes.set(p.id, changes);
    }
    return out;
  }

  /** A changed tab's entry, its text read and staged now; none without content. */
  private async staged(p: Project, key: string, docPath: string | null, changes: number): Promise<RecoveryEntry | null> {
    let slices: TextSlices;
    try {
      slices = openSlices(p.editor, this.deps.sliceBytes);
    } catch (failure) {
      // An engine that stopped: the text the tab last had, sent whole.
      if (failure !== ENGINE_STOPPED) throw failure;
      return { docPath, doc: projectText(p.editor).doc, key };
    }
    const staged = await stageText(slices, key, this.deps.stage);
    if (!staged.content) {
      this.empty.set(p.id, changes);
      return null;
    }
    return { docPath, key, staged: staged.bytes };
  }
}

interface Entries {
  entries: RecoveryEntry[];
  /** The change count of each tab's text sent, by tab id. */
  changes: Map<number, number>;
}

/** An entry of a tab that did not change, sent by its key alone. */
const byKeyAlone = (e: RecoveryEntry) => e.doc === undefined && e.staged === undefined;
