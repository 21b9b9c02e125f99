// What the Print dialog and the print-with-marks dialog show and send,
// worked out from the native answers: lengths in the document's unit, the
// page facts, the paper choice and the argument record of `print_image`.
import type { Unit } from '../../engine/records';
import { PX_PER_MM } from '../../store/units';

export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface Paper {
  id: string;
  name: string;
}

export interface Capabilities {
  papers: Paper[];
  currentPaper: string | null;
  source: string;
}

export interface DriverOption {
  keyword: string;
  label: string;
  choices: string[];
  default: string;
}

export interface PageLayout {
  pageWidth: number;
  pageHeight: number;
  printable: Box;
  artwork: Box;
  scale: number;
  overflows: boolean;
  overflowMm: number;
  borderless: boolean;
}

export interface Margins {
  left: number;
  top: number;
  right: number;
  bottom: number;
  pageWidth: number;
  pageHeight: number;
}

type Json = Record<string, unknown>;

const isObject = (v: unknown): v is Json => typeof v === 'object' && v !== null && !Array.isArray(v);
const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

function trimmed(n: number, places: number): string {
  const t = n.toFixed(places).replace(/\.?0+$/, '');
  return t === '-0' ? '0' : t;
}

/** A length in mm as the number in the unit: mm with one decimal, inches with two, trailing zeros dropped. */
export function lengthNumber(mm: number, unit: Unit): string {
  return unit === 'in' ? trimmed(mm / 25.4, 2) : trimmed(mm, 1);
}

export function unitWord(unit: Unit): string {
  return unit === 'in' ? 'in' : 'mm';
}

/** "215.9mm", "8.5in". */
export function lengthText(mm: number, unit: Unit): string {
  return `${lengthNumber(mm, unit)}${unitWord(unit)}`;
}

export function readBox(v: unknown): Box | null {
  if (!isObject(v)) return null;
  const { x, y, width, height } = v;
  return finite(x) && finite(y) && finite(width) && finite(height) ? { x, y, width, height } : null;
}

/** A `page_layout` answer; null (an answer of null included) counts as no layout. */
export function readLayout(v: unknown): PageLayout | null {
  if (!isObject(v) || !finite(v.page_width) || !finite(v.page_height)) return null;
  const printable = readBox(v.printable);
  const artwork = readBox(v.artwork);
  if (!printable || !artwork || v.page_width <= 0 || v.page_height <= 0) return null;
  return {
    pageWidth: v.page_width, pageHeight: v.page_height, printable, artwork,
    scale: finite(v.scale) ? v.scale : 1,
    overflows: v.overflows === true,
    overflowMm: finite(v.overflow_mm) ? v.overflow_mm : 0,
    borderless: v.borderless === true,
  };
}

/** A `printer_margins` answer; null (an answer of null included) counts as no margins. */
export function readMargins(v: unknown): Margins | null {
  if (!isObject(v)) return null;
  const { left, top, right, bottom, page_width: w, page_height: h } = v;
  if (![left, top, right, bottom, w, h].every(finite)) return null;
  if ((w as number) <= 0 || (h as number) <= 0) return null;
  return { left: left as number, top: top as number, right: right as number, bottom: bottom as number,
    pageWidth: w as number, pageHeight: h as number };
}

export function readCapabilities(v: unknown): Capabilities | null {
  if (!isObject(v)) return null;
  const papers = (Array.isArray(v.papers) ? v.papers : []).flatMap((p): Paper[] =>
    isObject(p) && typeof p.id === 'string' && p.id !== ''
      ? [{ id: p.id, name: typeof p.name === 'string' && p.name !== '' ? p.name : p.id }] : []);
  return {
    papers,
    currentPaper: typeof v.current_paper === 'string' ? v.current_paper : null,
    source: typeof v.source === 'string' ? v.source : 'unknown',
  };
}

/** The driver options other than the paper, each with choices it can show. */
export function readDriverOptions(v: unknown): DriverOption[] {
  if (!Array.isArray(v)) return [];
  return v.flatMap((o): DriverOption[] => {
    if (!isObject(o) || typeof o.keyword !== 'string' || o.keyword === 'PageSize') return [];
    const choices = (Array.isArray(o.choices) ? o.choices : []).filter((c): c is string => typeof c === 'string');
    if (choices.length === 0) return [];
    const def = typeof o.default === 'string' && choices.includes(o.default) ? o.default : choices[0];
    return [{ keyword: o.keyword, label: typeof o.label === 'string' && o.label ? o.label : o.keyword, choices, default: def }];
  });
}

export function defaultChoices(options: readonly DriverOption[]): Record<string, string> {
  return Object.fromEntries(options.map((o) => [o.keyword, o.default]));
}

/** The paper to keep after the printer changed: the chosen one when offered, else the queue's, else the first. */
export function keptPaper(chosen: string, caps: Capabilities | null): string {
  const papers = caps?.papers ?? [];
  if (papers.some((p) => p.id === chosen)) return chosen;
  if (caps?.currentPaper && papers.some((p) => p.id === caps.currentPaper)) return caps.currentPaper;
  return papers[0]?.id ?? '';
}

/** The chosen paper when the printer offers it; what `PageSize` carries. */
export function offeredPaper(chosen: string, caps: Capabilities | null): string | null {
  return chosen !== '' && caps?.papers.some((p) => p.id === chosen) ? chosen : null;
}

/** The printer to keep when the list arrives: the chosen one when listed, else the first. */
export function keptPrinter(chosen: string, names: readonly string[]): string {
  return names.includes(chosen) ? chosen : names[0] ?? chosen;
}

/** Copies from the field: the whole part, at least 1; text that is not a number gives 1. */
export function copiesFrom(text: string): number {
  const n = Number(text.trim());
  if (text.trim() === '' || !Number.isFinite(n)) return 1;
  return Math.max(1, Math.trunc(n));
}

export function printerLabel(p: { name: string; installed: boolean }): string {
  return p.installed ? p.name : `${p.name} (not set up)`;
}

const SOURCE_WORDS: Record<string, string> = {
  printcore: 'the printer driver',
  device: 'the printer driver',
  ipp: 'the printer itself',
  ppd: 'the printer description file',
};

export function sourceSentence(source: string | null | undefined): string | null {
  const words = source ? SOURCE_WORDS[source] : undefined;
  return words ? `Page size and margins from ${words}.` : null;
}

export function pageFacts(layout: PageLayout, unit: Unit, scaling: 'fit' | 'actual'): string {
  const u = unitWord(unit);
  const n = (mm: number) => lengthNumber(mm, unit);
  let text = `Page ${n(layout.pageWidth)} × ${n(layout.pageHeight)}${u}`;
  text += layout.borderless ? ' · borderless'
    : ` · printable ${n(layout.printable.width)} × ${n(layout.printable.height)}${u}`;
  text += scaling === 'fit' && layout.scale !== 1 ? ` · scaled to ${Math.round(layout.scale * 100)}%` : ' · actual size';
  return text;
}

export function overflowSentence(layout: PageLayout, unit: Unit): string | null {
  if (!layout.overflows) return null;
  return `${lengthText(layout.overflowMm, unit)} of the artwork falls outside the printable area and will be cut off. Choose a larger paper, or Fit to page.`;
}

/** "Artwork: …" from the inked box at the layout's scale, with the artboard size when scaled. */
export function artworkLine(content: Box, scale: number, unit: Unit): string {
  const pair = (w: number, h: number) => `${lengthText(w, unit)} × ${lengthText(h, unit)}`;
  const printed = `Artwork: ${pair(content.width * scale, content.height * scale)}`;
  return scale === 1 ? printed : `${printed} (${pair(content.width, content.height)} on the artboard)`;
}

/** A rendered frame's facts in mm: its size and the inked box relative to its top-left corner. */
export function frameInMm(worldWidth: number, worldHeight: number, frame: readonly number[],
  content: readonly number[]): { width: number; height: number; content: Box | null } {
  const box = content.every(Number.isFinite) && content[2] >= content[0] && content[3] >= content[1]
    ? { x: (content[0] - frame[0]) / PX_PER_MM, y: (content[1] - frame[1]) / PX_PER_MM,
      width: (content[2] - content[0]) / PX_PER_MM, height: (content[3] - content[1]) / PX_PER_MM }
    : null;
  return { width: worldWidth / PX_PER_MM, height: worldHeight / PX_PER_MM, content: box };
}

export interface PrintChoices {
  printer: string | null;
  copiesText: string;
  scaling: 'fit' | 'actual';
  orientation: 'portrait' | 'landscape';
  paper: string | null;
  driverChoices: Record<string, string>;
}

/** The `print_image` record of the Print dialog (bytes added by the caller). */
export function printArgs(c: PrintChoices) {
  const options: Record<string, string> = { ...c.driverChoices };
  if (c.paper) options.PageSize = c.paper;
  return {
    printer: c.printer, copies: copiesFrom(c.copiesText), fit: c.scaling === 'fit',
    orientation: c.orientation, exact: c.scaling === 'actual', renderScale: 2, options,
  };
}
