// Shared set-up for the store's tests: an in-memory storage and a store on
// the stand-in engine.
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

export function makeStore(seed: Record<string, string> = {}) {
  const storage = new MemoryStorage(seed);
  const engine = createStandInEngine();
  const store = new EditorStore(engine, { prefs: new Prefs(() => storage) });
  return { store, storage, engine };
}
