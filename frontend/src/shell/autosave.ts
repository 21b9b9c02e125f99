// The crash-recovery autosave: a tick every 15 s writes the dirty tabs once
// the interval has passed since the work was last clean or last written.
// What costs the page is only what changed: a tick at which no dirty tab
// changed since the last snapshot writes nothing, a tab that did not change
// is sent by its key alone (the native side keeps its text from the last
// write), and a changed tab's text is made ready in the snapshot worker.
import type { RecoveryEntry } from '../bridge/commands';
import { projectText } from '../store/latestRequest';
import type { Project, StoreState } from '../store/state';
import { prepareInPlace, type PrepareSnapshot } from './snapshotMaker';

export const AUTOSAVE_TICK_MS = 15_000;

export interface AutosaveDeps {
  now(): number;
  state(): StoreState;
  write(entries: RecoveryEntry[]): Promise<unknown>;
  written(atMs: number): void;
  /** A changed tab's text made ready to send (in place when not given). */
  prepare?: PrepareSnapshot;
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
      let entries = await this.entries(dirty, seen, true);
      if (entries.length === 0) {
        this.snapshotOf = seen;
        return;
      }
      try {
        await this.deps.write(entries);
      } catch (failure) {
        // The native side may no longer hold an unchanged tab's text (another
        // write replaced the snapshot): send every text at once instead.
        if (entries.every((e) => e.doc !== undefined)) throw failure;
        entries = await this.entries(dirty, seen, false);
        await this.deps.write(entries);
      }
      this.sent = new Map(seen.filter((t) => entries.some((e) => e.key === `tab-${t.id}`)).map((t) => [t.id, t.changes]));
      this.snapshotOf = seen;
      const at = this.deps.now();
      this.reference = at;
      this.deps.written(at);
    } catch (failure) {
      this.sent.clear();
      this.snapshotOf = null;
      console.warn('autosave failed', failure);
    } finally {
      this.inProgress = false;
    }
  }

  /** The entries of the dirty tabs with content, texts only where they changed (or all, without `byKey`). */
  private async entries(dirty: readonly Project[], seen: readonly Seen[], byKey: boolean): Promise<RecoveryEntry[]> {
    const prepare = this.deps.prepare ?? prepareInPlace;
    // Every text is taken now, while the change counts are the ones seen.
    const slots = dirty.map((p, i) => {
      const { changes, docPath } = seen[i];
      const key = tabKey(p);
      if (byKey && this.sent.get(p.id) === changes) return { entry: Promise.resolve({ docPath, key }) };
      if (this.empty.get(p.id) === changes) return null;
      const ready = prepare(projectText(p.editor));
      return {
        entry: ready.then((r) => {
          if (r.content) return { docPath, doc: r.doc, key };
          this.empty.set(p.id, changes);
          return null;
        }),
      };
    });
    const out: RecoveryEntry[] = [];
    for (const slot of slots) {
      const entry = slot ? await slot.entry : null;
      if (entry) out.push(entry);
    }
    return out;
  }
}
