import { describe, expect, it } from 'vitest';
import { apply } from '../../canvas/matrix';
import {
  alignShift, arrowParam, arrowScales, type Box, resized, scaleAbout, shortNumber, wholeIn,
} from './inspectorMath';

describe('inspector numbers', () => {
  it.each([
    [1.23456, '1.235'], [2.5, '2.5'], [100, '100'], [-0.0001, '0'], [NaN, '0'],
  ])('shortNumber(%d) = %s', (n, text) => expect(shortNumber(n)).toBe(text));

  it.each([
    { side: 'w' as const, value: 50, constrain: true, out: { w: 50, h: 20 } },
    { side: 'w' as const, value: 50, constrain: false, out: { w: 50, h: 40 } },
    { side: 'h' as const, value: 80, constrain: true, out: { w: 200, h: 80 } },
    { side: 'w' as const, value: 0, constrain: true, out: null },
    { side: 'w' as const, value: null, constrain: true, out: null },
  ])('resizing 100 x 40: $side = $value', ({ side, value, constrain, out }) => {
    expect(resized({ w: 100, h: 40 }, side, value, constrain)).toEqual(out);
  });

  it('scales about the top-left corner, a zero side by 1', () => {
    const union: Box = [10, 20, 110, 60];
    const m = scaleAbout(union, { w: 50, h: 20 });
    expect(apply(m, [10, 20])).toEqual([10, 20]);
    expect(apply(m, [110, 60])).toEqual([60, 40]);
    const flat = scaleAbout([0, 5, 10, 5], { w: 20, h: 3 });
    expect(apply(flat, [10, 5])).toEqual([20, 5]);
  });

  it.each([
    ['left', [0, 0]], ['right', [70, 0]], ['center', [35, 0]], ['top', [0, -10]], ['bottom', [0, 20]],
    ['middle', [0, 5]], ['both', [35, 5]],
  ] as const)('align %s moves the small box by %j', (mode, shift) => {
    const union: Box = [0, 0, 100, 50];
    expect(alignShift([0, 10, 30, 30], union, mode)).toEqual(shift);
    expect(alignShift(union, union, mode)).toEqual([0, 0]);
  });

  it('arrow lengths follow the transform columns; a zero scale counts as 1', () => {
    const twice = [2, 0, 0, 3, 5, 5];
    expect(arrowScales(twice)).toEqual({ along: 2, across: 3 });
    expect(arrowScales([0, 0, 0, 0, 0, 0])).toEqual({ along: 1, across: 1 });
    expect(arrowParam(100, 'length', twice)).toBe(50);
    expect(arrowParam(30, 'headWidth', twice)).toBe(10);
    expect(arrowParam(0.2, 'length', [1, 0, 0, 1, 0, 0])).toBe(1);
  });

  it.each([[2.4, 3, 64, 3], [7.6, 3, 64, 8], [100, 2, 64, 64], [1, 2, 64, 2]])(
    'wholeIn(%d, %d, %d) = %d', (n, lo, hi, out) => expect(wholeIn(n, lo, hi)).toBe(out));
});
