import { describe, expect, it } from 'vitest';
import type { RenderItem } from '../engine/records';
import { deviceBox, forTilesOf, gridOf, HEAVY_WORK, mergeAscending, TILE, TileIndex } from './tiles';

const tilesOf = (width: number, height: number, box: [number, number, number, number]) => {
  const seen: number[] = [];
  forTilesOf(gridOf(width, height), box, (t) => seen.push(t));
  return seen;
};

const item = (id: number, d: string, transform: RenderItem['transform'] = [1, 0, 0, 1, 0, 0]): RenderItem =>
  ({ id, d, transform, opacity: 1, fill: '#000000' }) as unknown as RenderItem;

describe('tiles', () => {
  it.each([
    // A 3 x 2 grid of tiles for a canvas of 2.5 x 1.5 tiles.
    ['a box inside one tile', [10, 10, 20, 20], [0]],
    ['a box across a tile edge', [TILE - 5, 10, TILE + 5, 20], [0, 1]],
    ['a box over four tiles', [TILE - 1, TILE - 1, TILE + 1, TILE + 1], [0, 1, 3, 4]],
    ['a box reaching past the canvas keeps to the grid', [-50, -50, 10 * TILE, 10 * TILE], [0, 1, 2, 3, 4, 5]],
    ['a box off the canvas meets none', [-50, -50, -10, -10], []],
    ['a box that is not a number meets none', [Number.NaN, 0, 10, 10], []],
  ] as const)('%s', (_, box, expected) => {
    expect(tilesOf(2.5 * TILE, 1.5 * TILE, [...box])).toEqual(expected);
  });

  it('takes a document box to device pixels with room for the edge, through a drag matrix too', () => {
    const doc = [2, 0, 0, 2, 10, 20] as const;
    expect(deviceBox([0, 0, 5, 5], doc)).toEqual([8, 18, 22, 32]);
    // A quarter turn about the origin, then the view.
    expect(deviceBox([0, 0, 5, 5], doc, [0, 1, -1, 0, 0, 0])).toEqual([-2, 18, 12, 32]);
  });

  it('lists each tile\'s items in paint order, an item of unknown extent in every tile', () => {
    const items = [
      item(1, 'M 0 0 L 10 0 L 10 10 Z'),
      // Arcs are not measured: such an item may paint anywhere.
      item(2, 'M 0 0 A 5 5 0 0 1 10 10'),
      item(3, 'M 0 0 L 10 0 L 10 10 Z', [1, 0, 0, 1, TILE + 10, 0]),
    ];
    const index = new TileIndex(items, [1, 0, 0, 1, 0, 0], 2 * TILE, TILE);
    expect(index.count).toBe(2);
    expect([index.of(0), index.of(1)]).toEqual([[0, 1], [1, 2]]);
  });

  it('lists a long path over many tiles apart, to be painted once instead of once a tile', () => {
    // A zigzag across four tiles, long enough that walking it four times is past the budget; and the same
    // text within one tile, which is walked once whatever its length.
    const zigzag = `M 0 0 ${Array.from({ length: HEAVY_WORK / 20 }, (_, k) => `L ${k % (2 * TILE)} ${k % 3}`).join(' ')}`;
    const small = `M 0 0 ${Array.from({ length: HEAVY_WORK / 20 }, (_, k) => `L ${k % 10} ${k % 3}`).join(' ')}`;
    const index = new TileIndex([item(1, small), item(2, zigzag)], [1, 0, 0, 1, 5, 5], 4 * TILE, TILE);
    expect(index.heavy).toEqual([1]);
    expect([index.of(0), index.of(1)]).toEqual([[0], []]);
  });

  it.each([
    // 20,000 squares each across the whole 16 x 16 tiles: painted tile by tile, 5 million times.
    ['many items each across every tile', Array.from({ length: 20_000 }, (_, k) => item(k, 'M 0 0 L 1024 0 L 1024 1024 Z'))],
    // A hundred paths each long enough to be heavy, with small items between them.
    ['many heavy items between runs of tiles', Array.from({ length: 200 }, (_, k) => k % 2
      ? item(k, 'M 0 0 L 10 0 L 10 10 Z')
      : item(k, `M 0 0 ${Array.from({ length: HEAVY_WORK / 200 }, (_, j) => `L ${(j * 37) % 1024} ${(j * 53) % 1024}`).join(' ')}`))],
  ])('paints a drawing whole, every item once, when tiles would paint it many times over: %s', (_, items) => {
    const index = new TileIndex(items, [1, 0, 0, 1, 0, 0], 16 * TILE, 16 * TILE);
    expect(index.heavy).toEqual(items.map((_, i) => i));
    expect(Array.from({ length: index.count }, (_, t) => index.of(t).length).every((n) => n === 0)).toBe(true);
  });

  it('keeps tiles for a drawing of many small items', () => {
    const items = Array.from({ length: 20_000 }, (_, k) => item(k, 'M 0 0 L 10 0 L 10 10 Z', [1, 0, 0, 1, (k * 13) % 1000, (k * 7) % 1000]));
    expect(new TileIndex(items, [1, 0, 0, 1, 0, 0], 16 * TILE, 16 * TILE).heavy).toEqual([]);
  });

  it.each([
    ['two runs', [1, 4, 9], [2, 3, 10], [1, 2, 3, 4, 9, 10]],
    ['a repeat kept once', [1, 5], [5, 6], [1, 5, 6]],
    ['one side empty', [], [3, 7], [3, 7]],
  ])('merges ascending lists: %s', (_, a, b, expected) => {
    expect(mergeAscending(a, b)).toEqual(expected);
  });
});
