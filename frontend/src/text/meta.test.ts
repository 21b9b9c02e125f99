import { describe, expect, it } from 'vitest';
import { styleOptions } from '../panels/text/TextPanel';
import { baselineOffset, editorBox, editorSize, editorWidth } from './editorBox';
import { withPicked } from './canvasText';
import { emptyListText, pickerRows } from './fonts';
import {
  clampedField, cssFamily, kerningRows, leadingField, newTextMeta, numberField, outlineRequest, positiveField,
  readTextMeta, withKerning,
} from './meta';

describe('text panel field readings', () => {
  it.each([
    ['', 1], ['0', 1], ['abc', 1], ['  ', 1], ['12.5', 12.5], ['-3', -3],
  ])('size/radius/sweep %j -> %j', (text, want) => expect(positiveField(text)).toBe(want));

  it.each([
    ['', 0], ['x', 0], ['25', 25], ['-10', -10],
  ])('tracking %j -> %j', (text, want) => expect(numberField(text)).toBe(want));

  it.each([
    ['', null], ['   ', null], ['x', 0], ['-5', 0], ['120', 120],
  ])('leading %j -> %j', (text, want) => expect(leadingField(text)).toBe(want));

  it.each([
    ['900', 1, 400, 100, 400], ['0', 1, 400, 100, 1], ['x', 1, 400, 150, 150], ['-75', -60, 60, 0, -60], ['30', -60, 60, 0, 30],
  ])('clamped %j in %j..%j (fallback %j) -> %j', (text, lo, hi, fallback, want) =>
    expect(clampedField(text, lo, hi, fallback)).toBe(want));
});

describe('kerning', () => {
  it('counts every character, line feeds included, and gives the line feed no cell', () => {
    const rows = kerningRows('AB\nCD');
    expect(rows.map((r) => r.map((c) => `${c.char}${c.index}`))).toEqual([['A0', 'B1'], ['C3', 'D4']]);
    expect(kerningRows('A\n\nB').map((r) => r.length)).toEqual([1, 0, 1]);
    // One entry per code point, so a character outside the basic plane is one cell.
    expect(kerningRows('a😀b').flat().map((c) => c.index)).toEqual([0, 1, 2]);
  });

  it('pads the list with zeros up to the entry it sets', () => {
    expect(withKerning([], 3, -40)).toEqual([0, 0, 0, -40]);
    expect(withKerning([5, 6, 7], 1, 0)).toEqual([5, 0, 7]);
    expect(withKerning([1], 0, Number.NaN)).toEqual([0]);
  });
});

describe('the meta and its outline request', () => {
  it('fills missing fields with the defaults and keeps arcs, paths, warps and shapes', () => {
    const meta = readTextMeta({ content: 'Hi', family: 'F', size: 40, layout: { type: 'arc', radius: 90, sweep_deg: 60,
      align: 'end' }, distort: { type: 'warp', style: 'flag', bend: 20 } });
    expect(meta).toMatchObject({ weight: 400, italic: false, tracking: 0, kerning: [], leading: null, align: 'left',
      width: 100, slant: 0, layout: { type: 'arc', radius: 90, sweep_deg: 60, align: 'end', flip: false, offset: 0 },
      distort: { type: 'warp', style: 'flag', bend: 20, horizontal: 0, vertical: 0 } });
    expect(readTextMeta({ content: '', family: 'F', size: 1, layout: { type: 'path' } }).layout).toEqual({ type: 'straight' });
  });

  it('sends the weight as a whole number and automatic leading as no leading', () => {
    const { req, layout, distort } = outlineRequest({ ...newTextMeta('DejaVu Sans'), content: 'AB', weight: 650.4 });
    expect(req).toEqual({ text: 'AB', family: 'DejaVu Sans', size: 96, weight: 650, italic: false, tracking: 0,
      kerning: [], align: 'left', width: 100, slant: 0 });
    expect([layout, distort]).toEqual([{ type: 'straight' }, { type: 'none' }]);
  });

  it('takes a picked outline as the baseline or the shape, keeping what the text had', () => {
    const base = { ...newTextMeta('F'), content: 'A' };
    expect(withPicked(base, 'baseline', 'M0 0').layout).toEqual({ type: 'path', d: 'M0 0', align: 'start', flip: false, offset: 0 });
    const arc = { ...base, layout: { type: 'arc' as const, radius: 1, sweep_deg: 1, align: 'end' as const, flip: true, offset: 7 } };
    // An arc's flip means the other side of the circle, not of the path.
    expect(withPicked(arc, 'baseline', 'M1 1').layout).toEqual({ type: 'path', d: 'M1 1', align: 'end', flip: false, offset: 7 });
    expect(withPicked(base, 'shape', 'M2 2').distort).toEqual({ type: 'shape', d: 'M2 2', margin: 6 });
    const shaped = { ...base, distort: { type: 'shape' as const, d: 'x', margin: 20 } };
    expect(withPicked(shaped, 'shape', 'M3 3').distort).toEqual({ type: 'shape', d: 'M3 3', margin: 20 });
  });

  it('quotes families in style sheets', () => {
    expect(cssFamily('A"B\\C')).toBe('"A\\"B\\\\C"');
    expect(cssFamily('DejaVu Sans')).toBe('"DejaVu Sans"');
  });
});

describe('in-place editor box', () => {
  it('keeps the font at 8 px or more and scales the area back to the text', () => {
    const far = editorBox({ view: { scale: 0.05, tx: 0, ty: 0 }, transform: [1, 0, 0, 1, 0, 0], size: 96, leading: null, tracking: 0 });
    expect(far.fontSize).toBe(8);
    expect(far.c).toBeCloseTo(8 / 96);
    expect(far.matrix[0]).toBeCloseTo(0.05 / (8 / 96));
    const near = editorBox({ view: { scale: 2, tx: 10, ty: 20 }, transform: [2, 0, 0, 2, 100, 50], size: 24, leading: 30, tracking: 100 });
    expect(near).toMatchObject({ fontSize: 96, c: 4, lineHeight: 120 });
    expect(near.letterSpacing).toBeCloseTo(9.6);
    expect(near.matrix).toEqual([1, 0, 0, 1, 210, 120]);
  });

  it('finds the baseline from the font metrics or falls back to 0.8 of the line', () => {
    expect(baselineOffset(120, 80, 20)).toBe(90);
    expect(baselineOffset(100, undefined, undefined)).toBe(80);
    expect(editorWidth(0, 96)).toBe(58);
    expect(editorWidth(200, 96)).toBe(202);
  });

  // Advances of 10 per character, so widths read as tenths of columns.
  const monospace = (run: string) => run.length * 10;
  it.each([
    ['', 58, 1],
    ['abc', 58, 1],
    ['abcdefghij', 102, 1],
    ['ab\nabcdefghijkl', 122, 2],
    ['abc\n', 58, 2],
    // A tab moves to the next stop of eight columns: "a" then a tab ends at column 8, "ab" past it at 10.
    ['a\tab', 102, 1],
    ['abcdefgh\tx', 172, 1],
    ['\t\t', 162, 1],
  ])('sizes %j from its advances: %d wide, %d lines', (content, width, lines) => {
    // The words' width and 2 px for the caret, at least 0.6 of the 96 px font.
    expect(editorSize(content, monospace, 96, 120)).toEqual({ width, height: lines * 120 });
  });

  it('rounds the words up to a whole pixel', () => {
    expect(editorSize('abc', (run) => run.length * 33.4, 10, 12).width).toBe(103);
  });
});

describe('font lists', () => {
  const listed = ['Alpha', 'Beta', 'Gamma'];
  const lists = { recent: ['Gamma', 'Gone', 'Alpha'], favorites: ['Beta'] };
  it.each([
    ['all', null, '', ['Alpha', 'Beta', 'Gamma']],
    ['recent', 'Gamma', '', ['Gamma', 'Alpha']],
    ['favorites', 'Alpha', '', ['Alpha', 'Beta']],
    ['all', null, 'MM', ['Gamma']],
  ] as const)('%s, current %j, filter %j', (scope, current, filter, want) =>
    expect(pickerRows(scope, listed, current, filter, lists)).toEqual(want));

  it('says why a list is empty', () => {
    expect(emptyListText('recent', true)).toBe('No matches');
    expect(emptyListText('favorites', false)).toBe('Click the heart on a font to add it here');
  });

  it('offers the current face first when the family does not list it', () => {
    expect(styleOptions([], 400, true).map((f) => f.label)).toEqual(['Italic']);
    expect(styleOptions([{ label: 'Regular', weight: 400, italic: false }], 700, false).map((f) => f.label))
      .toEqual(['700', 'Regular']);
  });
});
