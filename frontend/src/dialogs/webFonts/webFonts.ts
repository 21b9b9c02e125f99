// The Google Fonts panel's reading of the catalogue: entries, tags, filters,
// the shown rows and the banners. Catalogue text is remote: it is only read
// here, never turned into markup.

export interface WebFont {
  family: string;
  variants: string[];
  subsets: string[];
  category: string;
  files: Record<string, string>;
  axes: unknown[];
}

export type CatalogSource = 'live' | 'cached' | 'bundled';

export const CATEGORIES: readonly { id: string; label: string }[] = [
  { id: 'all', label: 'All' },
  { id: 'sans-serif', label: 'Sans Serif' },
  { id: 'serif', label: 'Serif' },
  { id: 'display', label: 'Display' },
  { id: 'handwriting', label: 'Handwriting' },
  { id: 'monospace', label: 'Monospace' },
];

export const DEFAULT_PREVIEW = 'The quick brown fox jumps over the lazy dog';
export const ROW_LIMIT = 400;

const texts = (v: unknown): string[] => (Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string') : []);

/** One catalogue entry as the panel reads it; anything without a family name is dropped. */
export function readWebFont(entry: unknown): WebFont | null {
  if (typeof entry !== 'object' || entry === null) return null;
  const e = entry as Record<string, unknown>;
  if (typeof e.family !== 'string' || e.family === '') return null;
  const files: Record<string, string> = {};
  if (typeof e.files === 'object' && e.files !== null && !Array.isArray(e.files)) {
    for (const [k, v] of Object.entries(e.files)) if (typeof v === 'string') files[k] = v;
  }
  return {
    family: e.family,
    variants: texts(e.variants),
    subsets: texts(e.subsets),
    category: typeof e.category === 'string' ? e.category : '',
    files,
    axes: Array.isArray(e.axes) ? e.axes : [],
  };
}

export function readCatalog(fonts: unknown): WebFont[] {
  if (!Array.isArray(fonts)) return [];
  const out: WebFont[] = [];
  for (const entry of fonts) {
    const font = readWebFont(entry);
    if (font) out.push(font);
  }
  return out;
}

export function categoryLabel(id: string): string {
  return CATEGORIES.find((c) => c.id === id)?.label ?? id;
}

/** Distinct weights among the variants: the leading digit run, none counting as 400. */
export function weightCount(variants: readonly string[]): number {
  return new Set(variants.map((v) => /^\d+/.exec(v)?.[0] ?? '400')).size;
}

export const hasItalic = (font: WebFont): boolean => font.variants.some((v) => v.includes('italic'));
export const isVariable = (font: WebFont): boolean => font.axes.length > 0;

const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? '' : 's'}`;

/** A row's tags: category, weight count, then "Italic" and "Variable" where they apply. */
export function fontTags(font: WebFont): string[] {
  const tags = [categoryLabel(font.category), plural(weightCount(font.variants), 'weight')];
  if (hasItalic(font)) tags.push('Italic');
  if (isVariable(font)) tags.push('Variable');
  return tags;
}

export interface FontFilters {
  search: string;
  category: string;
  script: string;
  variable: boolean;
  italic: boolean;
}

export const NO_FILTERS: FontFilters = { search: '', category: 'all', script: 'all', variable: false, italic: false };

/** Every entry that meets all the filters, in catalogue order. */
export function filterFonts(fonts: readonly WebFont[], f: FontFilters): WebFont[] {
  const needle = f.search.trim().toLowerCase();
  return fonts.filter((font) =>
    (needle === '' || font.family.toLowerCase().includes(needle)) &&
    (f.category === 'all' || font.category === f.category) &&
    (f.script === 'all' || font.subsets.includes(f.script)) &&
    (!f.variable || isVariable(font)) &&
    (!f.italic || hasItalic(font)));
}

/** The script filter's choices after "all": every subset once, sorted. */
export function scriptChoices(fonts: readonly WebFont[]): string[] {
  const seen = new Set<string>();
  for (const font of fonts) for (const s of font.subsets) seen.add(s);
  return [...seen].sort();
}

export function countLine(matches: number): string {
  return plural(matches, 'font') + (matches > ROW_LIMIT ? ` (showing first ${ROW_LIMIT})` : '');
}

/**
 * Whether a font address lies on the web-font file host, as the download
 * checks it: https, on a host under gstatic.com or the API's own host. The
 * catalogue is remote content: a preview never loads from anywhere else.
 */
export function onFontFileHost(url: string): boolean {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return false;
  }
  const host = parsed.hostname;
  return parsed.protocol === 'https:' &&
    ((host.endsWith('.gstatic.com') && host.length > '.gstatic.com'.length) || host === 'fonts.googleapis.com');
}

/**
 * The address of the face a row previews in: "regular", else the first
 * variant, else the first file; always https, and none off the file host.
 */
export function previewFileUrl(font: WebFont): string | null {
  const url = font.files.regular ?? (font.variants.length ? font.files[font.variants[0]] : undefined) ??
    Object.values(font.files)[0];
  if (!url) return null;
  const secure = url.startsWith('http:') ? `https:${url.slice(5)}` : url;
  return onFontFileHost(secure) ? secure : null;
}

export interface Banner {
  tone: 'warning' | 'plain';
  text: string;
}

export interface BannerState {
  loadError: string | null;
  source: CatalogSource | null;
  hasKey: boolean;
  addError: { family: string; error: string } | null;
}

export function banners(s: BannerState): Banner[] {
  const out: Banner[] = [];
  if (s.loadError !== null) out.push({ tone: 'warning', text: `Couldn\u2019t load the font list. ${s.loadError}` });
  if (s.source === 'bundled') {
    out.push({ tone: 'warning', text: s.hasKey
      ? 'Couldn\u2019t reach Google Fonts, so this is the list included with this build. Adding a font still works while you\u2019re online.'
      : 'This build has no Google Fonts API key, so this is the list included with it. Adding a font still works; the list just can\u2019t refresh.' });
  } else if (s.source !== null && !s.hasKey) {
    out.push({ tone: 'plain',
      text: 'No Google Fonts API key in this build, showing the last list this machine downloaded. Adding a font still works.' });
  }
  if (s.addError) out.push({ tone: 'warning', text: `${s.addError.family}: ${s.addError.error}` });
  return out;
}

/** The preview text taken from a selected text's words: their first line trimmed; an empty line keeps `current`. */
export function previewFromContent(content: unknown, current: string): string {
  if (typeof content !== 'string') return current;
  const first = content.split('\n')[0].trim();
  return first === '' ? current : first;
}

export function readSource(v: unknown): CatalogSource | null {
  return v === 'live' || v === 'cached' || v === 'bundled' ? v : null;
}
