import { describe, expect, it } from 'vitest';
import { REG_MARK_DEFAULTS } from '../../store/prefs';
import {
  artboardLine, marksOnArtboard, marksPrintArgs, type MarkOverlay, offsetFrom, originSentence, readOverlay,
  sheetGeometry, thicknessFrom,
} from './marks';

const K = 96 / 25.4;
const A4 = { left: 4, top: 4, right: 4, bottom: 4, pageWidth: 210, pageHeight: 297 };

/** Marks whose outer edge sits `edge` mm inside an A4 sheet, 1 mm thick. */
function marksAt(edge: number): MarkOverlay {
  const t = 1 * K;
  const x = edge * K + t / 2;
  return { marks: [], thickness: t, originCorner: 'bottom_right',
    rect: { x, y: x, width: 210 * K - 2 * x, height: 297 * K - 2 * x } };
}

describe('print with marks: the sheet check', () => {
  const board = { width: 210 * K, height: 297 * K };
  it.each([
    ['marks 3 mm from the edge with 4 mm margins are clipped', marksAt(3), A4, false, true, 'marks-clipped'],
    ['3.6 mm is within the half-millimetre allowance', marksAt(3.6), A4, false, false, null],
    ['fit replaces the clipped-mark warning', marksAt(3), A4, true, true, 'fit'],
    ['without margins the artboard is the sheet', marksAt(0.2), null, false, false, null],
    ['without margins, marks past the artboard are clipped', marksAt(-1), null, false, true, 'marks-clipped'],
    ['no overlay: nothing to clip', null, A4, false, false, null],
  ] as const)('%s', (_n, overlay, margins, fit, clipped, warning) => {
    const g = sheetGeometry({ artboard: board, margins, overlay, extent: null, fit });
    expect(g.marksClipped).toBe(clipped);
    expect(g.warning).toBe(warning);
  });

  it.each([
    ['art past the printable box with the marks inside', { x: 1, y: 10, width: 50, height: 50 }, 'art-clipped'],
    ['art inside', { x: 10, y: 10, width: 50, height: 50 }, null],
  ] as const)('%s', (_n, extent, warning) => {
    const g = sheetGeometry({ artboard: board, margins: A4, overlay: marksAt(5), extent, fit: false });
    expect(g.warning).toBe(warning);
  });

  it('grows the marks frame by half the thickness and takes the sheet from the margins', () => {
    const g = sheetGeometry({ artboard: { width: 100 * K, height: 100 * K }, margins: A4, overlay: marksAt(3),
      extent: null, fit: false });
    expect(g.marksBox!.x).toBeCloseTo(3);
    expect(g.marksBox!.width).toBeCloseTo(204);
    expect(g.sheet).toEqual({ x: 0, y: 0, width: 210, height: 297 });
    expect(g.printable).toEqual({ x: 4, y: 4, width: 202, height: 289 });
    expect(artboardLine(g)).toBe('Artboard: 100 × 100 mm · printable: 202 × 289 mm');
    expect(artboardLine({ ...g, printable: null })).toBe('Artboard: 100 × 100 mm');
  });
});

describe('the Print & Cut section', () => {
  it.each([
    ['10', 10], ['abc', 0], ['', 0], ['-4', 0], ['2.5', 2.5],
  ])('offset %j stores %d', (text, value) => expect(offsetFrom(text)).toBe(value));

  it.each([
    ['0.5', 0.5], ['0', 1], ['abc', 1], ['', 1], ['0.01', 0.1],
  ])('thickness %j stores %d', (text, value) => expect(thicknessFrom(text)).toBe(value));

  it.each([
    ['bottom_right', 'the bottom-right mark (the dot on the artboard)'],
    ['top_left', 'the top-left mark (the dot on the artboard)'],
    ['sideways', 'origin mark shown on the artboard'],
  ])('names the origin corner %s', (corner, middle) => {
    const overlay = readOverlay({ marks: [], rect: { x: 0, y: 0, width: 1, height: 1 }, thickness: 1, origin_corner: corner });
    expect(originSentence(overlay)).toBe(`After printing, load the sheet and set the origin over ${middle}, then press Cut to send the aligned job. Return to origin at the end of the job drives back to that mark.`);
  });

  it('falls back to the generic origin words without an overlay', () => {
    expect(originSentence(readOverlay(null))).toContain('set the origin over origin mark shown on the artboard,');
  });

  it.each([
    [{ x: 0, y: 0, width: 100, height: 100 }, true],
    [{ x: -0.1, y: 0, width: 100, height: 100 }, false],
    [{ x: 10, y: 10, width: 90.5, height: 10 }, false],
  ])('marks framed by %j are on a 100 px artboard: %s', (rect, on) => {
    expect(marksOnArtboard({ marks: [], rect, thickness: 1, originCorner: '' }, 100, 100)).toBe(on);
  });

  it('prints in portrait at 1:1 unless proofing, with the paper only when chosen', () => {
    const base = { printer: 'Office', copies: 1, docJson: '{}', regMarks: { ...REG_MARK_DEFAULTS, enabled: true } };
    expect(marksPrintArgs({ ...base, fit: false, paper: 'a4' })).toMatchObject({ orientation: 'portrait', fit: false,
      exact: true, renderScale: 3, options: { PageSize: 'a4' } });
    expect(marksPrintArgs({ ...base, fit: true, paper: null })).toMatchObject({ fit: true, exact: false, options: {} });
  });
});
