import { describe, expect, it } from 'vitest';
import { clampScale, fitRect, rulerLabel, rulerSteps, zoomAbout } from './view';

describe('view transform', () => {
  it('fits a 12 x 12 in artboard centred with an 80 px margin', () => {
    const v = fitRect([0, 0, 1152, 1152], 1000, 700);
    expect(v.scale).toBeCloseTo(620 / 1152, 12);
    expect(v.tx + 576 * v.scale).toBeCloseTo(500, 9);
    expect(v.ty + 576 * v.scale).toBeCloseTo(350, 9);
  });

  it('keeps every scale within 0.05 .. 40', () => {
    expect(zoomAbout({ scale: 40, tx: 0, ty: 0 }, 1.2, [0, 0]).scale).toBe(40);
    expect(zoomAbout({ scale: 0.06, tx: 0, ty: 0 }, 0.5, [0, 0]).scale).toBe(0.05);
    expect(clampScale(Number.NaN)).toBe(1);
    expect(fitRect([0, 0, 0, 0], 1000, 700).scale).toBe(40);
  });

  it('zooms about a point that stays in place', () => {
    const v = zoomAbout({ scale: 1, tx: 10, ty: 20 }, 2, [110, 220]);
    expect([(110 - v.tx) / v.scale, (220 - v.ty) / v.scale]).toEqual([100, 200]);
  });

  it.each<['in' | 'mm', number, number]>([
    ['in', 1, 96], ['in', 0.1, 960], ['in', 0.5, 192], ['mm', 1, 20 * 96 / 25.4], ['in', 40, 1.92],
  ])('ruler major step in %s at scale %f is %f px', (unit, scale, major) => {
    const s = rulerSteps(unit, scale);
    expect(s.major).toBeCloseTo(major, 9);
    expect(s.minor).toBeCloseTo(major / 5, 9);
  });

  it('labels ruler values with at most two decimals', () => {
    expect([0, 96, 192, 960, 9.6, 96 / 3].map((px) => rulerLabel(px, 'in'))).toEqual(['0', '1', '2', '10', '0.1', '0.33']);
    expect(rulerLabel(-96, 'in')).toBe('-1');
  });
});
