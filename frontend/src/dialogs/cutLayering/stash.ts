// The user's own vinyl sheets, kept in local storage; every open view
// follows changes through `subscribe`.
export const STASH_KEY = 'pelmorastix.vinyl.stash';

export interface StashEntry {
  name: string;
  hex: string;
}

const HEX = /^#[0-9a-f]{6}$/i;
export const isHex6 = (text: string): boolean => HEX.test(text);

/** The stored list, entry by entry: objects with a #rrggbb `hex`, lower-cased; a text `name` kept. */
export function parseStash(text: string | null): StashEntry[] {
  let raw: unknown;
  try { raw = JSON.parse(text ?? '[]'); } catch { return []; }
  if (!Array.isArray(raw)) return [];
  const out: StashEntry[] = [];
  for (const e of raw) {
    if (typeof e !== 'object' || e === null) continue;
    const { hex, name } = e as { hex?: unknown; name?: unknown };
    if (typeof hex !== 'string' || !isHex6(hex)) continue;
    out.push({ hex: hex.toLowerCase(), name: typeof name === 'string' ? name : '' });
  }
  return out;
}

/** The entry added last, replacing one with the same colour. */
export function withEntry(list: readonly StashEntry[], hex: string, name: string): StashEntry[] {
  const h = hex.toLowerCase();
  return [...list.filter((e) => e.hex !== h), { hex: h, name: name.trim() }];
}

export function withoutEntry(list: readonly StashEntry[], hex: string): StashEntry[] {
  return list.filter((e) => e.hex !== hex.toLowerCase());
}

function readStored(): StashEntry[] {
  try { return parseStash(localStorage.getItem(STASH_KEY)); } catch { return []; }
}

let current: StashEntry[] | null = null;
const listeners = new Set<() => void>();

export function stash(): StashEntry[] {
  current ??= readStored();
  return current;
}

export function setStash(next: StashEntry[]): void {
  current = next;
  try { localStorage.setItem(STASH_KEY, JSON.stringify(next)); } catch { /* storage full or off: kept in memory */ }
  for (const l of listeners) l();
}

export function subscribeStash(listener: () => void): () => void {
  listeners.add(listener);
  return () => { listeners.delete(listener); };
}
