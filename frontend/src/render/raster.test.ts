import { describe, expect, it } from 'vitest';
import type { Editor } from '../engine/editor';
import type { RenderItem } from '../engine/records';
import { backgroundFor, contentBounds, imageLoadFailure, squareRegion } from './raster';

describe('squareRegion', () => {
  it.each([
    // bounds, padding, expected x, y, size
    [[0, 0, 100, 50], 0, [0, -25, 100]],
    [[0, 0, 100, 50], -1, [0, -25, 100]],
    [[0, 0, 100, 50], 0.25, [-50, -75, 200]],
    [[0, 0, 100, 50], 0.5, [-200, -225, 500]],
    [[10, 10, 10, 10], 0, [10 - 0.0000005, 10 - 0.0000005, 0.000001]],
    [[10, 10, 10, 10], 0.25, [10 - 0.000001, 10 - 0.000001, 0.000002]],
    [[0, 0, 40, 80], Number.NaN, [-20, 0, 80]],
  ] as const)('%j with padding %d', (bounds, padding, [x, y, size]) => {
    const r = squareRegion(bounds as unknown as [number, number, number, number], padding);
    expect(r.x).toBeCloseTo(x, 9);
    expect(r.y).toBeCloseTo(y, 9);
    expect(r.size).toBeCloseTo(size, 9);
  });
});

function fakeEditor(bounds: Record<number, number[]>, background?: string): Editor {
  return {
    objectBounds: (id: number) => (bounds[id] ? Float64Array.from(bounds[id]) : undefined),
    background: () => background,
  } as unknown as Editor;
}

const item = (id: number, more: Partial<RenderItem> = {}): RenderItem =>
  ({ id, name: '', transform: [1, 0, 0, 1, 0, 0], d: '', opacity: 1, ...more });

describe('contentBounds', () => {
  it.each([
    ['one object, no stroke', [item(1)], [0, 0, 100, 50]],
    ['grown by the full width of the widest stroke', [item(1, { stroke: { color: '#000', width: 4, cap: 'butt', join: 'miter', align: 'center' } }),
      item(2, { stroke: { color: '#000', width: 1, cap: 'butt', join: 'miter', align: 'center' } })], [-4, -4, 204, 104]],
    ['shadow points through the item matrix', [item(1, { transform: [2, 0, 0, 2, 10, 0],
      shadow: [{ d: 'M0 0L60 40Z', fill: '#333' }] })], [0, 0, 130, 80]],
    ['exponents and signs in shadow data', [item(1, { shadow: [{ d: 'M-1e1,5 l2.5e2-3', fill: '#333' }] })], [-10, -3, 250, 50]],
    ['an object without bounds adds nothing', [item(7)], [Infinity, Infinity, -Infinity, -Infinity]],
  ] as const)('%s', (_, items, expected) => {
    const editor = fakeEditor({ 1: [0, 0, 100, 50], 2: [150, 20, 200, 100] });
    expect(contentBounds(editor, items as unknown as RenderItem[])).toEqual(expected);
  });
});

describe('backgroundFor', () => {
  it.each([
    ['the option wins', '#00ff00', null, '#112233', '#00ff00'],
    ['null asks for none', null, null, '#112233', null],
    ['the document\'s for the whole artboard', undefined, [], '#112233', '#112233'],
    ['none for listed objects', undefined, [1], '#112233', null],
    ['none when the document has none', undefined, null, undefined, null],
  ] as const)('%s', (_, option, ids, doc, expected) => {
    expect(backgroundFor(fakeEditor({}, doc), ids, option)).toBe(expected);
  });
});

describe('imageLoadFailure', () => {
  it('cuts a data address to 64 characters and an ellipsis, and keeps any other address whole', () => {
    const data = `data:image/png;base64,${'A'.repeat(5000)}`;
    expect(imageLoadFailure(data)).toBe(`Failed to load image: ${data.slice(0, 64)}\u2026`);
    const url = `https://example.test/${'a'.repeat(100)}.png`;
    expect(imageLoadFailure(url)).toBe(`Failed to load image: ${url}`);
  });
});
