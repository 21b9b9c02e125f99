import { describe, expect, it } from 'vitest';
import type { Point } from '../../engine/records';
import { ARROW_DEFAULTS } from '../../store/prefs';
import { arrowHandleAt, arrowHandles, dragArrowHandle, notchX } from './arrow';
import { angleGuide, deletionOrder, nearestGuide, segmentAt, type Subpath } from './nodes';
import { arrowPlan, dragBox, isClick } from './shapes';
import { cssToHex } from './interact';

describe('shape drags', () => {
  it.each([
    { tool: 'square', s: [0, 0], c: [30, -80], alt: false, box: [0, -80, 80, 0] },
    { tool: 'circle', s: [0, 0], c: [0, -5], alt: false, box: [0, -5, 5, 0] },
    { tool: 'rect', s: [0, 0], c: [30, -80], alt: false, box: [0, -80, 30, 0] },
    { tool: 'rect', s: [10, 10], c: [20, 30], alt: true, box: [0, -10, 20, 30] },
    { tool: 'ellipse', s: [0, 0], c: [-10, 4], alt: false, box: [-10, 0, 0, 4] },
  ])('$tool from $s to $c (alt $alt)', ({ tool, s, c, alt, box }) => {
    expect(dragBox(tool, s as Point, c as Point, alt)).toEqual(box);
  });

  it('counts a drag as a click only when both components are under 3 units', () => {
    expect([[2.9, 2.9], [3, 0], [0, -3], [-2, 1]].map((c) => isClick([0, 0], c as Point)))
      .toEqual([true, false, false, true]);
  });
});

describe('arrows', () => {
  it('scales shaft and head of a short arrow by L / (2 head length)', () => {
    const a = arrowPlan([0, 0], [50, 0], false, false, ARROW_DEFAULTS);
    const k = 50 / 96;
    expect([a.length, a.shaftWidth, a.headLength, a.headWidth]).toEqual([50, 24 * k, 48 * k, 72 * k]);
    expect(arrowPlan([5, 5], [6, 6], false, false, ARROW_DEFAULTS)).toMatchObject({ length: 192, angle: 0, x: 5, y: 5 });
    const stepped = arrowPlan([0, 0], [100, 20], false, true, ARROW_DEFAULTS);
    expect((stepped.angle * 180) / Math.PI).toBeCloseTo(15, 9);
    expect(arrowPlan([10, 0], [20, 0], true, false, ARROW_DEFAULTS)).toMatchObject({ x: 0, length: 20 });
  });

  const arrow = { length: 100, shaftWidth: 24, headLength: 48, headWidth: 72, headAngle: 0 };

  it('places the notch and handles, and hits overlapping handles sweep first', () => {
    expect(notchX({ ...arrow, headAngle: 45 })).toBeCloseTo(52 + 24, 9);
    expect(arrowHandles(arrow)).toEqual({ tip: [100, 0], shaft: [26, -12], barb: [52, -36], sweep: [52, -12] });
    const squashed = { ...arrow, headWidth: 24 };
    // Barb, sweep and shaft nearly coincide at this zoom: sweep wins.
    expect(arrowHandleAt(squashed, (p) => [p[0] * 0.1, p[1] * 0.1], [5.2, -1.2])).toBe('sweep');
    expect(arrowHandleAt(arrow, (p) => p, [100, 8])).toBe('tip');
    expect(arrowHandleAt(arrow, (p) => p, [100, 10])).toBeNull();
  });

  it.each([
    { handle: 'tip', p: [-5, 0], want: { length: 1, headLength: 1 } },
    { handle: 'shaft', p: [20, 20], want: { shaftWidth: 40 } },
    { handle: 'barb', p: [70, 10], want: { headLength: 30, headWidth: 24 } },
    { handle: 'sweep', p: [52 + 24, -12], want: { headAngle: 45 } },
  ] as const)('dragging the $handle', ({ handle, p, want }) => {
    const next = dragArrowHandle(arrow, handle, p as unknown as Point)!;
    for (const [k, v] of Object.entries(want)) expect(next[k as keyof typeof next]).toBeCloseTo(v, 9);
  });

  it('leaves the sweep alone when the head is no wider than the shaft', () => {
    expect(dragArrowHandle({ ...arrow, headWidth: 24 }, 'sweep', [70, -12])).toBeNull();
  });
});

describe('node helpers', () => {
  it('rounds guides to 15 degree rays counting counter-clockwise', () => {
    const g = angleGuide([0, 0], [100, -26]);
    expect(g.deg).toBe(15);
    expect(g.to[0]).toBeCloseTo(Math.hypot(100, 26) * Math.cos(Math.PI / 12), 9);
    expect(angleGuide([0, 0], [0, 50]).deg).toBe(270);
    expect(angleGuide([3, 3], [3, 3])).toEqual({ from: [3, 3], to: [3, 3], deg: 0 });
    // From two neighbours, the ray whose point lies nearest the pointer wins.
    expect(nearestGuide([[0, 0], [100, 0]], [98, 40])!.from).toEqual([100, 0]);
  });

  it('deletes in descending subpath, then anchor order', () => {
    expect(deletionOrder([{ si: 0, ai: 1 }, { si: 1, ai: 0 }, { si: 0, ai: 3 }]))
      .toEqual([{ si: 1, ai: 0 }, { si: 0, ai: 3 }, { si: 0, ai: 1 }]);
  });

  it('finds a segment within 8 px, the closing one included', () => {
    const square: Subpath[] = [{ closed: true, anchors: [[0, 0], [100, 0], [100, 100], [0, 100]].map((p) => ({ point: p as Point })) }];
    const id = (p: Point) => p;
    expect(segmentAt(square, id, [50, 6])).toEqual({ si: 0, segment: 0 });
    expect(segmentAt(square, id, [50, 10])).toBeNull();
    expect(segmentAt(square, id, [-7, 50])).toEqual({ si: 0, segment: 3 });
    expect(segmentAt([{ ...square[0], closed: false }], id, [-7, 50])).toBeNull();
  });
});

describe('eyedropper colours', () => {
  it.each([
    ['rgba(204, 204, 204, 1)', '#cccccc'],
    ['rgba(255, 0, 16, 0.5)', '#ff001080'],
    ['rgb(1, 2, 3)', '#010203'],
    ['#a1b2c3', '#a1b2c3'],
    ['none', null],
  ])('%s', (css, hex) => expect(cssToHex(css)).toBe(hex));
});
