import { describe, expect, it } from 'vitest';
import {
  artworkLine, copiesFrom, frameInMm, keptPaper, lengthText, overflowSentence, pageFacts, type PageLayout, printArgs,
  readDriverOptions, readLayout, readMargins, sourceSentence,
} from './printing';

const LETTER: PageLayout = {
  pageWidth: 215.9, pageHeight: 279.4, printable: { x: 3.2, y: 4.2, width: 209.5, height: 271 },
  artwork: { x: 3.2, y: 4.2, width: 200, height: 200 }, scale: 1, overflows: false, overflowMm: 0, borderless: false,
};

describe('lengths in the document unit', () => {
  it.each([
    [215.9, 'mm', '215.9mm'],
    [210, 'mm', '210mm'],
    [3.04, 'mm', '3mm'],
    [-0.01, 'mm', '0mm'],
    [215.9, 'in', '8.5in'],
    [279.4, 'in', '11in'],
    [100, 'in', '3.94in'],
  ] as const)('%s mm in %s reads %s', (mm, unit, text) => {
    expect(lengthText(mm, unit)).toBe(text);
  });
});

describe('page facts', () => {
  it.each([
    ['Letter at actual size', LETTER, 'mm', 'actual', 'Page 215.9 × 279.4mm · printable 209.5 × 271mm · actual size'],
    ['fit at scale 1 still says actual size', LETTER, 'mm', 'fit', 'Page 215.9 × 279.4mm · printable 209.5 × 271mm · actual size'],
    ['fit scaled down, rounded percent', { ...LETTER, scale: 0.6666 }, 'mm', 'fit',
      'Page 215.9 × 279.4mm · printable 209.5 × 271mm · scaled to 67%'],
    ['a scale other than 1 at actual size', { ...LETTER, scale: 0.5 }, 'mm', 'actual',
      'Page 215.9 × 279.4mm · printable 209.5 × 271mm · actual size'],
    ['borderless in inches', { ...LETTER, borderless: true }, 'in', 'actual', 'Page 8.5 × 11in · borderless · actual size'],
  ] as const)('%s', (_name, layout, unit, scaling, text) => {
    expect(pageFacts(layout, unit, scaling)).toBe(text);
  });

  it('warns of an overflow with its size first, and says nothing without one', () => {
    expect(overflowSentence({ ...LETTER, overflows: true, overflowMm: 3 }, 'mm')).toBe(
      '3mm of the artwork falls outside the printable area and will be cut off. Choose a larger paper, or Fit to page.');
    expect(overflowSentence({ ...LETTER, overflows: true, overflowMm: 25.4 }, 'in')?.startsWith('1in of the artwork')).toBe(true);
    expect(overflowSentence({ ...LETTER, overflowMm: 3 }, 'mm')).toBeNull();
  });

  it.each([
    ['printcore', 'Page size and margins from the printer driver.'],
    ['device', 'Page size and margins from the printer driver.'],
    ['ipp', 'Page size and margins from the printer itself.'],
    ['ppd', 'Page size and margins from the printer description file.'],
    ['unknown', null],
    [undefined, null],
  ])('source %s', (source, text) => {
    expect(sourceSentence(source)).toBe(text);
  });

  it('names the artboard size only when the print is scaled', () => {
    const box = { x: 0, y: 0, width: 100, height: 50 };
    expect(artworkLine(box, 1, 'mm')).toBe('Artwork: 100mm × 50mm');
    expect(artworkLine(box, 0.5, 'mm')).toBe('Artwork: 50mm × 25mm (100mm × 50mm on the artboard)');
  });
});

describe('native answers', () => {
  it('takes a null or partial layout as no layout', () => {
    const good = { page_width: 215.9, page_height: 279.4, printable: LETTER.printable, artwork: LETTER.artwork,
      content: null, scale: 1, overflows: true, overflow_mm: 3, borderless: false };
    expect(readLayout(good)).toMatchObject({ pageWidth: 215.9, overflows: true, overflowMm: 3 });
    for (const bad of [null, undefined, {}, { ...good, printable: null }, { ...good, page_width: 0 },
      { ...good, page_height: 'x' }]) {
      expect(readLayout(bad)).toBeNull();
    }
  });

  it('takes a null or partial margins answer as no margins', () => {
    const good = { left: 4, top: 4, right: 4, bottom: 4, page_width: 210, page_height: 297 };
    expect(readMargins(good)).toEqual({ left: 4, top: 4, right: 4, bottom: 4, pageWidth: 210, pageHeight: 297 });
    for (const bad of [null, [], { ...good, left: null }, { ...good, page_width: -1 }]) expect(readMargins(bad)).toBeNull();
  });

  it('drops the paper option and unusable ones, keeping a valid default', () => {
    const opts = readDriverOptions([
      { keyword: 'PageSize', label: 'Paper', choices: ['A4', 'Letter'], default: 'A4' },
      { keyword: 'Duplex', label: 'Two-sided', choices: ['None', 'Long'], default: 'None' },
      { keyword: 'Resolution', label: 'Resolution', choices: ['300 dpi', '600 dpi'], default: 'bogus' },
      { keyword: 'Empty', label: 'Empty', choices: [], default: '' },
    ]);
    expect(opts.map((o) => [o.keyword, o.default])).toEqual([['Duplex', 'None'], ['Resolution', '300 dpi']]);
  });

  it.each([
    ['the chosen paper when offered', 'a4', 'letter', 'a4'],
    ['else the current paper', 'a3', 'letter', 'letter'],
    ['else the first paper', 'a3', null, 'a4'],
    ['a current paper that is not offered', 'a3', 'legal', 'a4'],
  ])('paper choice: %s', (_n, chosen, current, kept) => {
    const caps = { papers: [{ id: 'a4', name: 'A4' }, { id: 'letter', name: 'Letter' }], currentPaper: current, source: 'ipp' };
    expect(keptPaper(chosen, caps)).toBe(kept);
  });

  it('keeps no paper for a printer without papers', () => {
    expect(keptPaper('a4', null)).toBe('');
    expect(keptPaper('a4', { papers: [], currentPaper: null, source: 'unknown' })).toBe('');
  });

  it('measures the frame and its inked box in mm, relative to the frame', () => {
    const k = 96 / 25.4;
    const mm = frameInMm(100 * k, 50 * k, [0, 0, 100 * k, 50 * k], [10 * k, 5 * k, 30 * k, 45 * k]);
    expect(mm.width).toBeCloseTo(100);
    expect(mm.content!.x).toBeCloseTo(10);
    expect(mm.content!.height).toBeCloseTo(40);
    expect(frameInMm(10, 10, [0, 0, 10, 10], [Infinity, Infinity, -Infinity, -Infinity]).content).toBeNull();
  });
});

describe('the print record', () => {
  it.each([
    ['abc', 1], ['2.7', 2], ['0', 1], ['-3', 1], ['', 1], [' 4 ', 4], ['1e1', 10],
  ])('copies %j → %d', (text, copies) => {
    expect(copiesFrom(text)).toBe(copies);
  });

  it('sends actual size as exact, with the driver choices and the paper', () => {
    const base = { printer: 'Office', copiesText: '2.7', orientation: 'landscape' as const, paper: 'a4',
      driverChoices: { Duplex: 'Long' } };
    expect(printArgs({ ...base, scaling: 'actual' })).toEqual({ printer: 'Office', copies: 2, fit: false, exact: true,
      orientation: 'landscape', renderScale: 2, options: { Duplex: 'Long', PageSize: 'a4' } });
    expect(printArgs({ ...base, scaling: 'fit', paper: null })).toMatchObject({ fit: true, exact: false,
      options: { Duplex: 'Long' } });
  });
});
