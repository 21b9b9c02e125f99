// Where the in-place editor's text area sits so that typed letters fall
// where the outlines will be drawn: the view and the object's transform
// taken together, the font scaled to stay readable.
import type { Affine } from '../engine/records';
import { multiply } from '../canvas/matrix';

export interface EditorBox {
  fontSize: number;
  /** Font pixels per document pixel of the text. */
  c: number;
  lineHeight: number;
  letterSpacing: number;
  /** M × scale(1/c): the text area's own pixels to screen. */
  matrix: Affine;
}

export interface EditorBoxInput {
  view: { scale: number; tx: number; ty: number };
  transform: Affine;
  size: number;
  leading: number | null;
  tracking: number;
}

export function editorBox({ view, transform, size, leading, tracking }: EditorBoxInput): EditorBox {
  const m = multiply([view.scale, 0, 0, view.scale, view.tx, view.ty], transform);
  const k = Math.sqrt(Math.abs(m[0] * m[3] - m[1] * m[2]));
  const fontSize = Math.max(8, size * k);
  const c = fontSize / size;
  const lineHeight = leading !== null ? leading * c : 1.2 * fontSize;
  return {
    fontSize, c, lineHeight, letterSpacing: (tracking / 1000) * fontSize,
    matrix: multiply(m, [1 / c, 0, 0, 1 / c, 0, 0]),
  };
}

/** The first baseline's distance from the top of a line box; 0.8 × line height without metrics. */
export function baselineOffset(lineHeight: number, ascent: number | undefined, descent: number | undefined): number {
  if (!(ascent! > 0) || !(descent! >= 0)) return 0.8 * lineHeight;
  return (lineHeight - (ascent! + descent!)) / 2 + ascent!;
}

/** The text area's width: the content's plus 2 px, at least 0.6 × the font size. */
export const editorWidth = (scrollWidth: number, fontSize: number): number =>
  Math.max(scrollWidth + 2, Math.ceil(0.6 * fontSize));

/** Columns between tab stops, as the text area lays tabs out. */
const TAB_SIZE = 8;

/**
 * The text area's size for its words, worked out from the font's advances
 * instead of read back from the laid-out page: the widest line (a tab
 * moving to the next stop of eight spaces) and a line height for every
 * line, the last one too when it is empty. `advance` is a run's width with
 * its letter spacing.
 */
export function editorSize(content: string, advance: (run: string) => number, fontSize: number,
  lineHeight: number): { width: number; height: number } {
  const lines = content.split('\n');
  let widest = 0;
  let tab = 0;
  for (const line of lines) {
    let x = 0;
    line.split('\t').forEach((run, i) => {
      if (i > 0) {
        tab ||= TAB_SIZE * advance(' ');
        x = tab > 0 ? (Math.floor(x / tab + 1e-9) + 1) * tab : x;
      }
      if (run) x += advance(run);
    });
    widest = Math.max(widest, x);
  }
  return { width: editorWidth(Math.ceil(widest), fontSize), height: lines.length * lineHeight };
}

export function cssMatrix(m: Affine, shift: number): string {
  return `matrix(${m.join(', ')}) translate(0px, ${shift}px)`;
}
