// Lists shared between panels, one per preference key: every view sees a
// change at once, and the list is written whole on each change.
import { pageStorage, Prefs } from './prefs';
import { type DocumentSize, pickDocumentSize, listOf } from './prefsLists';

export interface SharedList<T> {
  get(): readonly T[];
  set(next: readonly T[]): void;
  subscribe(listener: () => void): () => void;
}

export function sharedList<T>(prefs: Prefs, key: string, pick: (entry: unknown) => T | null): SharedList<T> {
  let items: readonly T[] | null = null;
  const listeners = new Set<() => void>();
  return {
    get: () => (items ??= listOf(prefs.json(key), pick)),
    set(next) {
      items = next;
      prefs.write(key, JSON.stringify(next));
      for (const l of [...listeners]) l();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

export const documentSizes: SharedList<DocumentSize> = sharedList(new Prefs(pageStorage), 'documentSizes', pickDocumentSize);

/**
 * Saves a size under its name: trimmed, empty taking the size text; a same
 * name (trimmed, any case) is replaced in place and keeps its id.
 */
export function withSavedSize(list: readonly DocumentSize[], size: Omit<DocumentSize, 'id'>, sizeText: string,
  newId: () => string): DocumentSize[] {
  const name = size.name.trim() || sizeText;
  const key = name.toLowerCase();
  const at = list.findIndex((s) => s.name.trim().toLowerCase() === key);
  if (at < 0) return [...list, { ...size, name, id: newId() }];
  const next = list.slice();
  next[at] = { ...size, name, id: list[at].id };
  return next;
}
