import { describe, expect, it } from 'vitest';
import { clampFactor, lockAxis, rotationAngle, scaleFactors, scaledTransform } from './transforms';

const box = [0, 0, 100, 50];
const none = { ctrl: false, shift: false };

describe('scale drag', () => {
  it.each<[number, number]>([[0, 0.02], [0.01, 0.02], [-0.01, -0.02], [Infinity, 1], [Number.NaN, 1], [-3, -3]])(
    'clamps factor %f to %f', (f, expected) => expect(clampFactor(f)).toBe(expected));

  it('a corner scales uniformly; with Ctrl it distorts; with Ctrl and Shift it is uniform again', () => {
    expect(scaleFactors('se', box, [200, 50], none)).toMatchObject({ fixed: [0, 0] });
    const uniform = scaleFactors('se', box, [200, 50], none);
    expect(uniform.sx).toBeCloseTo(uniform.sy, 12);
    expect(scaleFactors('se', box, [200, 50], { ctrl: true, shift: false })).toMatchObject({ sx: 2, sy: 1 });
    const again = scaleFactors('se', box, [200, 50], { ctrl: true, shift: true });
    expect(again.sx).toBeCloseTo(again.sy, 12);
  });

  it('an edge onto the opposite edge gives 0.02, one unit past it -0.02', () => {
    expect(scaleFactors('e', box, [0, 25], none)).toMatchObject({ fixed: [0, 25], sx: 0.02, sy: 1 });
    expect(scaleFactors('e', box, [-1, 25], none).sx).toBe(-0.02);
    expect(scaleFactors('n', box, [50, 50], none)).toMatchObject({ fixed: [50, 50], sx: 1, sy: 0.02 });
  });

  it('keeps the fixed side in place', () => {
    const { fixed, sx, sy } = scaleFactors('w', box, [-100, 25], none);
    expect(fixed).toEqual([100, 25]);
    const m = scaledTransform([1, 0, 0, 1, 0, 0], fixed, sx, sy);
    expect(m[0] * 100 + m[4]).toBeCloseTo(100, 12);
    expect(m[0] * 0 + m[4]).toBeCloseTo(-100, 12);
  });

  it('rotates in 15 degree steps with Shift and locks the move to the longer axis', () => {
    expect(rotationAngle([0, 0], [10, 0], [10, 3], true)).toBeCloseTo(Math.PI / 12, 12);
    expect(rotationAngle([0, 0], [10, 0], [0, 10], false)).toBeCloseTo(Math.PI / 2, 12);
    expect(lockAxis(5, -7, true)).toEqual([0, -7]);
    expect(lockAxis(5, -7, false)).toEqual([5, -7]);
  });
});
