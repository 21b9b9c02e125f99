// The crash-recovery autosave: a tick every 15 s writes the dirty tabs once
// the interval has passed since the work was last clean or last written.
import type { RecoveryProject } from '../bridge/commands';
import type { StoreState } from '../store/state';
import { entriesToSave } from './recovery';

export const AUTOSAVE_TICK_MS = 15_000;

export interface AutosaveDeps {
  now(): number;
  state(): StoreState;
  write(entries: RecoveryProject[]): Promise<unknown>;
  written(atMs: number): void;
}

export class Autosave {
  private reference: number;
  private inProgress = false;
  private hadDirty = false;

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
    const entries = entriesToSave(s.projects);
    if (entries.length === 0) return;
    this.inProgress = true;
    try {
      await this.deps.write(entries);
      const at = this.deps.now();
      this.reference = at;
      this.deps.written(at);
    } catch (failure) {
      console.warn('autosave failed', failure);
    } finally {
      this.inProgress = false;
    }
  }
}
