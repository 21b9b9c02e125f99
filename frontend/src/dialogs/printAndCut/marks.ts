// Registration marks as the print-and-cut screens read them: the overlay the
// canvas keeps, the sheet they print on, and whether they and the artwork
// land inside what the printer can reach.
import type { RegMarkSettings } from '../../engine/records';
import { PX_PER_MM } from '../../store/units';
import { type Box, lengthNumber, type Margins, readBox } from '../print/printing';

export type Point = [number, number];

export interface MarkOverlay {
  marks: { corner: string; points: Point[] }[];
  /** Along the centre lines of the marks' strokes, in document pixels. */
  rect: Box;
  /** Document pixels. */
  thickness: number;
  originCorner: string;
}

const isPoint = (p: unknown): p is Point =>
  Array.isArray(p) && p.length >= 2 && Number.isFinite(p[0]) && Number.isFinite(p[1]);

/** The store's overlay, or null when it is missing or unreadable (as after a failed request). */
export function readOverlay(v: unknown): MarkOverlay | null {
  if (typeof v !== 'object' || v === null) return null;
  const o = v as Record<string, unknown>;
  const rect = readBox(o.rect);
  if (!rect) return null;
  const marks = (Array.isArray(o.marks) ? o.marks : []).flatMap((m) => {
    if (typeof m !== 'object' || m === null) return [];
    const r = m as Record<string, unknown>;
    const points = (Array.isArray(r.points) ? r.points : []).filter(isPoint).map((p) => [p[0], p[1]] as Point);
    return [{ corner: typeof r.corner === 'string' ? r.corner : '', points }];
  });
  const thickness = typeof o.thickness === 'number' && Number.isFinite(o.thickness) ? o.thickness : 0;
  return { marks, rect, thickness, originCorner: typeof o.origin_corner === 'string' ? o.origin_corner : '' };
}

const CORNER_WORDS: Record<string, string> = {
  bottom_right: 'bottom-right', bottom_left: 'bottom-left', top_right: 'top-right', top_left: 'top-left',
};

export function originSentence(overlay: MarkOverlay | null): string {
  const words = overlay ? CORNER_WORDS[overlay.originCorner] : undefined;
  const middle = words ? `the ${words} mark (the dot on the artboard)` : 'origin mark shown on the artboard';
  return `After printing, load the sheet and set the origin over ${middle}, then press Cut to send the aligned job. Return to origin at the end of the job drives back to that mark.`;
}

/** The marks' frame lies within the artboard (document pixels, no allowance). */
export function marksOnArtboard(overlay: MarkOverlay, width: number, height: number): boolean {
  const r = overlay.rect;
  return r.x >= 0 && r.y >= 0 && r.x + r.width <= width && r.y + r.height <= height;
}

/** Mark settings from the section's fields: an offset that is not a number is 0, a thickness 1. */
export function offsetFrom(text: string): number {
  const n = Number(text);
  return text.trim() !== '' && Number.isFinite(n) ? Math.max(0, n) : 0;
}

export function thicknessFrom(text: string): number {
  const n = Number(text);
  return text.trim() !== '' && Number.isFinite(n) && n > 0 ? Math.max(0.1, n) : 1;
}

export type MarksWarning = 'marks-clipped' | 'art-clipped' | 'fit';

export const MARKS_WARNINGS: Record<MarksWarning, string> = {
  'marks-clipped': 'A registration mark falls outside the printable area, so it will not print and the cutter\'s camera will not find it. Reduce the mark offset (in the Plotter dialog), shrink the design, or pick larger paper.',
  'art-clipped': 'Part of the artwork falls outside the printable area and will be cut off. The marks still print, so alignment is unaffected.',
  fit: 'Fit to page rescales the print, so the cut will not register. Use only to proof the layout.',
};

export interface SheetInput {
  /** Artboard size in document pixels. */
  artboard: { width: number; height: number };
  margins: Margins | null;
  overlay: MarkOverlay | null;
  /** The inked extent in mm relative to the artboard's corner. */
  extent: Box | null;
  fit: boolean;
}

export interface SheetGeometry {
  artboard: Box;
  sheet: Box;
  printable: Box | null;
  marksBox: Box | null;
  marksClipped: boolean;
  artClipped: boolean;
  warning: MarksWarning | null;
}

/** Half a millimetre of slack on every side. */
export const INSIDE_ALLOWANCE_MM = 0.5;

export function inside(inner: Box, outer: Box, slack = INSIDE_ALLOWANCE_MM): boolean {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack
    && inner.x + inner.width <= outer.x + outer.width + slack
    && inner.y + inner.height <= outer.y + outer.height + slack;
}

export function sheetGeometry({ artboard, margins, overlay, extent, fit }: SheetInput): SheetGeometry {
  const board: Box = { x: 0, y: 0, width: artboard.width / PX_PER_MM, height: artboard.height / PX_PER_MM };
  const sheet: Box = margins ? { x: 0, y: 0, width: margins.pageWidth, height: margins.pageHeight } : board;
  const printable: Box | null = margins ? {
    x: margins.left, y: margins.top,
    width: margins.pageWidth - margins.left - margins.right, height: margins.pageHeight - margins.top - margins.bottom,
  } : null;
  let marksBox: Box | null = null;
  if (overlay) {
    const half = overlay.thickness / 2;
    const r = overlay.rect;
    marksBox = { x: (r.x - half) / PX_PER_MM, y: (r.y - half) / PX_PER_MM,
      width: (r.width + 2 * half) / PX_PER_MM, height: (r.height + 2 * half) / PX_PER_MM };
  }
  const marksClipped = marksBox !== null && !inside(marksBox, printable ?? sheet);
  const artClipped = printable !== null && extent !== null && !inside(extent, printable);
  const warning: MarksWarning | null = fit ? 'fit' : marksClipped ? 'marks-clipped' : artClipped ? 'art-clipped' : null;
  return { artboard: board, sheet, printable, marksBox, marksClipped, artClipped, warning };
}

/** "Artboard: {w} × {h} mm" with the printable size when the margins are known. */
export function artboardLine(g: Pick<SheetGeometry, 'artboard' | 'printable'>): string {
  const n = (mm: number) => lengthNumber(mm, 'mm');
  const base = `Artboard: ${n(g.artboard.width)} × ${n(g.artboard.height)} mm`;
  return g.printable ? `${base} · printable: ${n(g.printable.width)} × ${n(g.printable.height)} mm` : base;
}

/** The `print_image` record of a print with marks: always portrait and 1:1 unless proofing. */
export function marksPrintArgs(input: { printer: string | null; copies: number; fit: boolean; paper: string | null;
  docJson: string | Blob; regMarks: RegMarkSettings }) {
  const options: Record<string, string> = input.paper ? { PageSize: input.paper } : {};
  return {
    printer: input.printer, copies: input.copies, fit: input.fit, orientation: 'portrait',
    options,
    docJson: input.docJson, regMarks: { ...input.regMarks } as Record<string, unknown>, renderScale: 3, exact: !input.fit,
  };
}
