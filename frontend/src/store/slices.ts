// Selectors and their equality: components subscribe to the slice of the
// store they show and render again only when that slice changes.
import type { Project, StoreState } from './state';

/**
 * Equal slices: the same value, or two records (or lists) whose fields
 * (items) are each the same value or two lists of the same items (plain
 * values, or rows of plain values). That depth is enough for the slices the
 * components take: a record of fields, some of them id lists, string lists
 * or lists of small rows.
 */
export function sameSlice(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (!isComposite(a) || !isComposite(b)) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  const ka = Object.keys(a), kb = Object.keys(b);
  if (ka.length !== kb.length) return false;
  for (const k of ka) {
    if (!Object.prototype.hasOwnProperty.call(b, k)) return false;
    const va = (a as Record<string, unknown>)[k], vb = (b as Record<string, unknown>)[k];
    if (!Object.is(va, vb) && !sameList(va, vb) && !sameRow(va, vb)) return false;
  }
  return true;
}

function isComposite(v: unknown): v is object {
  if (typeof v !== 'object' || v === null) return false;
  const proto = Object.getPrototypeOf(v);
  return proto === Object.prototype || proto === Array.prototype || proto === null;
}

function sameList(a: unknown, b: unknown): boolean {
  if (!Array.isArray(a) || !Array.isArray(b) || a.length !== b.length) return false;
  for (let i = 0; i < a.length; i += 1) if (!Object.is(a[i], b[i]) && !sameRow(a[i], b[i])) return false;
  return true;
}

/** Two plain records of plain values (a list's rows: tabs, nodes) with the same fields. */
function sameRow(a: unknown, b: unknown): boolean {
  if (!isComposite(a) || !isComposite(b) || Array.isArray(a) || Array.isArray(b)) return false;
  const ka = Object.keys(a);
  if (ka.length !== Object.keys(b).length) return false;
  return ka.every((k) => Object.is((a as Record<string, unknown>)[k], (b as Record<string, unknown>)[k]));
}

/** The active tab's project record. */
export const activeProjectOf = (s: StoreState): Project => s.projects[s.activeProject];

/** The selection as the tools mean it: `selectedIds`, else the primary id, else nothing. */
export function selectedOf(s: Pick<StoreState, 'selectedIds' | 'selectedId'>): number[] {
  if (s.selectedIds.length) return s.selectedIds;
  return s.selectedId !== null ? [s.selectedId] : [];
}

/** A selector of named fields, for components that show a handful of plain values. */
export function fields<K extends keyof StoreState>(...keys: K[]): (s: StoreState) => Pick<StoreState, K> {
  return (s) => {
    const out = {} as Pick<StoreState, K>;
    for (const k of keys) out[k] = s[k];
    return out;
  };
}

/** The active document's unit. */
export const unitOf = (s: StoreState) => activeProjectOf(s).settings.unit;

/** Whether the active document shows its 3-D view (never while 3-D is off in the preferences). */
export const show3dOf = (s: StoreState) => s.enable3d && activeProjectOf(s).view.show3d;

/**
 * What an open dialog or floating panel reads: the selection, the default
 * paint, the machines and the document's change stamp (the engine, the
 * unit and the view are read through the store while it renders).
 */
export const dialogSlice = fields('selectedIds', 'selectedId', 'fillColor', 'strokeColor', 'machines', 'docChange');
