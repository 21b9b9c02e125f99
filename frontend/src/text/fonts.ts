// The page-wide font lists (installed families, each family's faces), the
// recent and favourite families kept as preferences, and the fonts made
// available to the page's own text for previews and the in-place editor.
import { fontBytes, listFontFaces, listFontFamilies } from '../bridge/commands';
import { pageStorage, Prefs } from '../store/prefs';
import { cssFamily } from './meta';

export interface FontFaceInfo {
  label: string;
  weight: number;
  italic: boolean;
}

export type PickerScope = 'all' | 'recent' | 'favorites';

const RECENT_MAX = 20;
const prefs = new Prefs(pageStorage);

type Listener = () => void;
const listeners = new Set<Listener>();
const changed = () => listeners.forEach((l) => l());

/** Calls `l` after any list here changes; answers the unsubscribe. */
export function onFontsChanged(l: Listener): () => void {
  listeners.add(l);
  return () => listeners.delete(l);
}

let families: string[] = [];
let familiesRequest: Promise<string[]> | null = null;

export const knownFamilies = (): readonly string[] => families;

/**
 * The installed families, fetched on first use; a failed fetch answers the
 * previous list and is asked again at the next use.
 */
export function loadFamilies(refetch = false): Promise<string[]> {
  if (!familiesRequest || refetch) {
    const request: Promise<string[]> = listFontFamilies().then(
      (list) => {
        if (Array.isArray(list)) families = list.filter((f) => typeof f === 'string');
        changed();
        return families;
      },
      () => {
        if (familiesRequest === request) familiesRequest = null;
        return families;
      },
    );
    familiesRequest = request;
  }
  return familiesRequest;
}

/** "Helvetica" when listed, else the first family, else none. */
export function defaultFamily(list: readonly string[] = families): string | null {
  return list.includes('Helvetica') ? 'Helvetica' : list[0] ?? null;
}

const faces = new Map<string, Promise<FontFaceInfo[]>>();

/** A family's faces, fetched once and kept; a failure gives an empty list this time. */
export function loadFaces(family: string): Promise<FontFaceInfo[]> {
  let hit = faces.get(family);
  if (!hit) {
    hit = listFontFaces(family).then((list) => (Array.isArray(list) ? list : []));
    faces.set(family, hit);
    hit.catch(() => faces.delete(family));
  }
  return hit.catch(() => []);
}

/** Drops one family's faces (or every family's) so they are fetched again. */
export function dropFaces(family?: string): void {
  if (family === undefined) faces.clear();
  else faces.delete(family);
}

// ----- recent, favourites, scope

function readNames(name: string): string[] {
  const v = prefs.json(name);
  return Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string') : [];
}

export const recentFonts = (): string[] => readNames('fonts.recent');
export const favoriteFonts = (): string[] => readNames('fonts.favorites');

/** The family first, once, the rest in order, at most twenty. */
export function withRecent(list: readonly string[], family: string): string[] {
  return [family, ...list.filter((f) => f !== family)].slice(0, RECENT_MAX);
}

/** Using a family moves it to the front of the recent list (at most 20). */
export function recordRecent(family: string): void {
  const list = withRecent(recentFonts(), family);
  prefs.write('fonts.recent', JSON.stringify(list));
  changed();
}

export function isFavorite(family: string): boolean {
  return favoriteFonts().includes(family);
}

/** The heart: adds the family at the end of the favourites, or removes it. */
export function toggleFavorite(family: string): void {
  const list = favoriteFonts();
  const next = list.includes(family) ? list.filter((f) => f !== family) : [...list, family];
  prefs.write('fonts.favorites', JSON.stringify(next));
  changed();
}

export function pickerScope(): PickerScope {
  const v = prefs.text('fonts.pickerScope');
  return v === 'recent' || v === 'favorites' ? v : 'all';
}

export function setPickerScope(scope: PickerScope): void {
  prefs.write('fonts.pickerScope', scope);
  changed();
}

/**
 * The picker's rows: Recent and Favorites keep only families still listed,
 * in their own order, with the current family first when missing; a filter
 * matches family names without regard to case.
 */
export function pickerRows(scope: PickerScope, listed: readonly string[], current: string | null, filter: string,
  lists: { recent: readonly string[]; favorites: readonly string[] }): string[] {
  let rows: string[];
  if (scope === 'all') rows = [...listed];
  else {
    const have = new Set(listed);
    rows = (scope === 'recent' ? lists.recent : lists.favorites).filter((f) => have.has(f));
    if (current && !rows.includes(current)) rows.unshift(current);
  }
  const q = filter.trim().toLowerCase();
  return q ? rows.filter((f) => f.toLowerCase().includes(q)) : rows;
}

export function emptyListText(scope: PickerScope, filtering: boolean): string {
  if (filtering) return 'No matches';
  if (scope === 'recent') return 'Fonts you pick will be listed here';
  if (scope === 'favorites') return 'Click the heart on a font to add it here';
  return 'No fonts';
}

// ----- page fonts

const TEST_TEXT = 'WMmil1@#Qg0%';
const pageFonts = new Map<string, Promise<boolean>>();
const usable = new Set<string>();

const faceKey = (family: string, weight: number, italic: boolean) => JSON.stringify([family, weight, italic]);

let measureCtx: CanvasRenderingContext2D | null = null;
function widthIn(font: string): number {
  measureCtx ??= document.createElement('canvas').getContext('2d');
  if (!measureCtx) return 0;
  measureCtx.font = font;
  return measureCtx.measureText(TEST_TEXT).width;
}

/** The page already draws the family: it measures alike over two fallbacks, unlike either fallback alone. */
function pageHasFamily(family: string, weight: number, italic: boolean): boolean {
  const style = `${italic ? 'italic ' : ''}${weight} 72px`;
  const serif = widthIn(`${style} ${cssFamily(family)}, serif`);
  const mono = widthIn(`${style} ${cssFamily(family)}, monospace`);
  return serif === mono && serif !== widthIn(`${style} serif`) && serif !== widthIn(`${style} monospace`);
}

async function loadPageFont(family: string, weight: number, italic: boolean): Promise<boolean> {
  if (pageHasFamily(family, weight, italic)) return true;
  const bytes = await fontBytes(family, weight, italic);
  if (!bytes.length) return false;
  const face = new FontFace(family, bytes as unknown as ArrayBuffer,
    { weight: String(weight), style: italic ? 'italic' : 'normal' });
  await face.load();
  document.fonts.add(face);
  return true;
}

/** Makes a face available to the page's text, at most once per page life; true when usable. */
export function ensurePageFont(family: string, weight = 400, italic = false): Promise<boolean> {
  const key = faceKey(family, weight, italic);
  let hit = pageFonts.get(key);
  if (!hit) {
    hit = loadPageFont(family, weight, italic).catch(() => false).then((ok) => {
      if (ok) usable.add(key);
      changed();
      return ok;
    });
    pageFonts.set(key, hit);
  }
  return hit;
}

/** Whether the face was made available (synchronously, for drawing rows). */
export const pageFontReady = (family: string, weight = 400, italic = false): boolean =>
  usable.has(faceKey(family, weight, italic));
