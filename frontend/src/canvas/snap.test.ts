import { describe, expect, it } from 'vitest';
import type { Guide } from '../engine/records';
import { gridReadout, gridStep } from './view';
import { snapPoint, type SnapTargets } from './snap';
import { straightLine } from './guideLines';

const base: SnapTargets = {
  ends: [], centers: [], guides: [], snapToGrid: false, snapToGuides: false, snapToCenters: false,
  gridStep: 48, scale: 1,
};
const v = (pos: number): Guide => ({ id: 1, kind: 'v', pos });
const h = (pos: number): Guide => ({ id: 2, kind: 'h', pos });
const diagonal: Guide = { id: 3, kind: 'line', a: [0, 0], b: [100, 100] };

describe('snapPoint', () => {
  it.each<[string, Partial<SnapTargets>, [number, number], number | null, [number, number]]>([
    ['a loose end within 7 px with every snap off', { ends: [9, 103, 104] }, [100, 100], null, [103, 104]],
    ['not its own loose end', { ends: [9, 103, 104] }, [100, 100], 9, [100, 100]],
    ['nothing on: unchanged', {}, [101, 102], null, [101, 102]],
    ['centre beats a nearer guide', { snapToCenters: true, snapToGuides: true, centers: [5, 104, 104, 20, 20],
      guides: [v(101)] }, [100, 100], null, [104, 104]],
    ['guide x with grid y', { snapToGrid: true, snapToGuides: true, guides: [v(104)] }, [100, 50], null, [104, 48]],
    ['nearest guide on each axis', { snapToGuides: true, guides: [v(103), v(101), h(95)] }, [100, 100], null, [101, 95]],
    ['angled guide with no h/v guide in reach', { snapToGuides: true, guides: [diagonal, v(200)] }, [100, 104], null, [102, 102]],
    ['angled guide ignored once an axis is taken', { snapToGuides: true, guides: [diagonal, h(106)] }, [100, 104], null, [100, 106]],
    ['a degenerate angled guide is never used', { snapToGuides: true, guides: [{ id: 4, kind: 'line', a: [5, 5], b: [5, 5] }] },
      [6, 6], null, [6, 6]],
    ['thresholds shrink with the zoom', { snapToGuides: true, guides: [v(104)], scale: 2 }, [100, 100], null, [100, 100]],
  ])('%s', (_name, targets, [x, y], exclude, expected) => {
    expect(snapPoint(x, y, exclude, { ...base, ...targets }).point).toEqual(expected);
  });

  it('reports what it snapped to', () => {
    const r = snapPoint(100, 100, null, { ...base, snapToCenters: true, centers: [5, 103, 99, 10, 10] });
    expect(r.center).toEqual([103, 99]);
    expect(r.end).toBeNull();
  });

  it('grid factor 0.125 in an inch document: a 0.0625 in grid shown as 0.063 in', () => {
    expect(gridStep('in', 0.125)).toBe(6);
    expect(gridReadout('in', 0.125)).toBe('0.063 in');
    expect(gridReadout('mm', 1)).toBe('10 mm');
  });
});

describe('straight lines for "Convert lines to guides"', () => {
  const I = [1, 0, 0, 1, 0, 0] as [number, number, number, number, number, number];
  const line = (anchors: object[], closed = false) => [{ anchors, closed }] as Parameters<typeof straightLine>[0];
  it.each<[string, Parameters<typeof straightLine>[0], boolean]>([
    ['two anchors', line([{ point: [0, 0] }, { point: [100, 0] }]), true],
    ['handles on the line', line([{ point: [0, 0], handleOut: [30, 0] }, { point: [100, 0], handleIn: [70, 0.05] }]), true],
    ['a curve handle off its axis', line([{ point: [0, 0], handleOut: [30, 5] }, { point: [100, 0] }]), false],
    ['three anchors', line([{ point: [0, 0] }, { point: [50, 0] }, { point: [100, 0] }]), false],
    ['closed', line([{ point: [0, 0] }, { point: [100, 0] }], true), false],
    ['coincident ends', line([{ point: [0, 0] }, { point: [0, 0] }]), false],
  ])('%s', (_name, subpaths, straight) => {
    expect(straightLine(subpaths, I) !== null).toBe(straight);
  });

  it('gives the end points after the transform', () => {
    expect(straightLine(line([{ point: [0, 0] }, { point: [10, 0] }]), [2, 0, 0, 2, 5, 7])).toEqual([[5, 7], [25, 7]]);
  });
});
