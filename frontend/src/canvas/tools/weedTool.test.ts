import { describe, expect, it } from 'vitest';
import type { Point } from '../../engine/records';
import { type WeedPress, weedPressAt } from './weedTool';
import type { WeedLine } from '../../panels/weedLines/weedLines';

// The box 100..300 × 100..200 in document units, shown at scale 2 shifted by (10, 20).
const rect = [100, 100, 300, 200] as const;
const toScreen = (p: Point): Point => [p[0] * 2 + 10, p[1] * 2 + 20];
// On screen: x 210..610, y 220..420.
const lines: WeedLine[] = [
  { id: 1, axis: 'h', pos: 150 }, // screen y 320
  { id: 2, axis: 'v', pos: 200 }, // screen x 410
  { id: 3, axis: 'h', pos: 152 }, // screen y 324
];

describe('weed-line presses', () => {
  it('takes the nearest line, then the box edges, within 6 px', () => {
    const rows: [string, Point, WeedPress][] = [
      ['on a horizontal line', [300, 320], { kind: 'line', id: 1, axis: 'h' }],
      ['nearer the next line', [300, 323], { kind: 'line', id: 3, axis: 'h' }],
      ['6 px off a line', [300, 330], { kind: 'line', id: 3, axis: 'h' }],
      ['7 px off every line', [300, 340], null],
      ['a line past the box end, within 6 px', [615, 320], { kind: 'line', id: 1, axis: 'h' }],
      ['a line 7 px past the box end', [617, 320], null],
      ['on a vertical line', [413, 380], { kind: 'line', id: 2, axis: 'v' }],
      ['a crossing takes the nearer line', [412, 321], { kind: 'line', id: 1, axis: 'h' }],
      ['the top edge', [300, 216], { kind: 'new', axis: 'h' }],
      ['the bottom edge', [300, 425], { kind: 'new', axis: 'h' }],
      ['the left edge', [205, 380], { kind: 'new', axis: 'v' }],
      ['the right edge', [614, 250], { kind: 'new', axis: 'v' }],
      ['a corner counts as the top edge', [212, 222], { kind: 'new', axis: 'h' }],
      ['above the top edge, beyond its ends', [200, 220], null],
      ['inside the box, away from lines', [300, 260], null],
    ];
    for (const [what, screen, expected] of rows) expect(weedPressAt(rect, lines, screen, toScreen), what).toEqual(expected);
  });
});
