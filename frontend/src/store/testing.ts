// Shared set-up for the store's tests: an in-memory storage and a store on
// the stand-in engine.
import type { Engine } from '../engine/editor';
import type { ImportedProject, ImportJob } from '../engine/importMessages';
import { runImport } from '../engine/importRun';
import { createStandInEngine } from '../engine/standIn';
import { EditorStore } from './editorStore';
import { type KeyValueStorage, Prefs } from './prefs';

export class MemoryStorage implements KeyValueStorage {
  readonly items = new Map<string, string>();
  constructor(seed: Record<string, string> = {}) {
    for (const [k, v] of Object.entries(seed)) this.items.set(`pelmorastix.${k}`, v);
  }
  getItem(key: string): string | null {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    this.items.set(key, value);
  }
  pref(name: string): string | undefined {
    return this.items.get(`pelmorastix.${name}`);
  }
}

/** An importer on the test's own engine, as the import worker runs it on its own. */
export function importOn(engine: Engine) {
  return async (job: ImportJob): Promise<ImportedProject> => {
    const content = typeof job.content === 'string' ? job.content : job.content.slice().buffer as ArrayBuffer;
    const answer = runImport(engine, { ...job, content });
    if (answer.type !== 'imported') throw answer.type === 'failed' ? answer.message : 'no answer';
    const { project, note } = answer;
    return note ? { project, note } : { project };
  };
}

export function makeStore(seed: Record<string, string> = {}) {
  const storage = new MemoryStorage(seed);
  const engine = createStandInEngine();
  const store = new EditorStore(engine, { prefs: new Prefs(() => storage), importFile: importOn(engine) });
  return { store, storage, engine };
}
