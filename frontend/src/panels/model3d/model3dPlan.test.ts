import { describe, expect, it } from 'vitest';
import { DEFAULT_CONTROLS, modelFormat, numberOf, orbit, perspectiveLabel, renderParams, spacingLabel } from './model3dPlan';

describe('3D Model panel values', () => {
  it('labels the spacing and perspective sliders', () => {
    const rows: [number, string, string][] = [[0, 'even', 'off'], [0.05, 'top 5%', '5%'], [-0.35, 'base 35%', '-'],
      [1, 'top 100%', '100%'], [-1, 'base 100%', '-']];
    for (const [v, spacing, perspective] of rows) {
      expect(spacingLabel(v)).toBe(spacing);
      if (perspective !== '-') expect(perspectiveLabel(v)).toBe(perspective);
    }
  });

  it('orbits by half a degree per pixel, clamps the elevation and wraps the angles', () => {
    const view = { azimuth: 170, elevation: 80, roll: 0 };
    expect(orbit(view, -40, 40, false)).toEqual({ azimuth: -170, elevation: 90, roll: 0 });
    expect(orbit(view, 10, -400, false)).toEqual({ azimuth: 165, elevation: -90, roll: 0 });
    expect(orbit({ ...view, roll: 175 }, 20, 99, true)).toEqual({ azimuth: 170, elevation: 80, roll: -175 });
  });

  it('never sends NaN, null or out-of-range numbers', () => {
    const params = renderParams({ ...DEFAULT_CONTROLS, azimuth: numberOf('ten'), lines: Number.NaN, perspective: 3,
      sizePx: Number.NaN, slice: 'custom', customAzimuth: numberOf(''), customElevation: Number.POSITIVE_INFINITY }, true);
    expect(params).toMatchObject({ azimuth: 0, lines: 1, perspective: 1, size: 384, quick: true,
      field: { kind: 'custom', azimuth: 0, elevation: 0 } });
    expect(JSON.stringify(params)).not.toMatch(/null|NaN/);
    expect(renderParams(DEFAULT_CONTROLS, false).field).toEqual({ kind: 'height' });
  });

  it('takes the format from the extension', () => {
    expect(['/m/Cube.STL', 'C:\\a\\b.obj', '/x.ply', '/x.step', '/noext'].map(modelFormat))
      .toEqual(['stl', 'obj', 'ply', null, null]);
  });
});
