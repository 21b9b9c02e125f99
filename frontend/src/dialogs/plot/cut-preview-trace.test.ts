import { describe, expect, it } from 'vitest';
import { type Affine, decodeToolpath, type JobLines } from './cutPreviewLayout';
import { PASS, type Pen, sortLines, traceLines } from './cutPreviewTrace';
import { readPackedToolpath } from '../../bridge/packedToolpath';
import { packToolpath } from '../../bridge/packToolpath';

type Segment = { pen: 'up' | 'down'; points: [number, number][] };
const linesOf = (segments: Segment[]): JobLines =>
  decodeToolpath(readPackedToolpath(packToolpath({ segments }))).lines;

/** A pen that writes down what it is asked to draw: each stroke as its polylines. */
function recorder(): Pen & { strokes: [number, number][][][] } {
  let path: [number, number][][] = [];
  const strokes: [number, number][][][] = [];
  return {
    strokes,
    beginPath: () => { path = []; },
    moveTo: (x, y) => { path.push([[x, y]]); },
    lineTo: (x, y) => { path[path.length - 1].push([x, y]); },
    stroke: () => { strokes.push(path); },
  } as Pen & { strokes: [number, number][][][] };
}

const IDENTITY: Affine = [1, 0, 0, 1, 0, 0];

function trace(segments: Segment[], m: Affine = IDENTITY, perStroke?: number) {
  const lines = linesOf(segments);
  const pen = recorder();
  const pass = sortLines(lines, m, 3);
  const n = traceLines(pen, lines, pass, PASS.draw, m, perStroke);
  return { polylines: pen.strokes.flat(), strokes: pen.strokes, n };
}

const down = (points: [number, number][]): Segment => ({ pen: 'down', points });
const wiggle = (x: number, y: number, count: number, amplitude: number) =>
  Array.from({ length: count }, (_, i): [number, number] => [x + (i % 7) * amplitude / 7, y + (i % 3) * amplitude / 3]);

describe('tracing merges what falls in one pixel', () => {
  it.each([
    // name, points, the polyline the pen is given
    ['a line of points a pixel apart keeps every one', [[0.5, 0.5], [1.5, 0.5], [2.5, 0.5], [3.5, 0.5]],
      [[0.5, 0.5], [1.5, 0.5], [2.5, 0.5], [3.5, 0.5]]],
    ['points closer than a pixel to the last kept are skipped, the end kept', [[0.1, 0.1], [0.4, 0.2], [1.05, 0.9], [5.5, 5.5]],
      [[0.1, 0.1], [5.5, 5.5]]],
    ['a pixel away along one axis is far enough', [[0.5, 0.5], [0.5, 1.5], [0.6, 1.6], [3, 3]], [[0.5, 0.5], [0.5, 1.5], [3, 3]]],
    ['a run inside one pixel keeps its last point as the end', [[3.1, 3.1], [3.2, 3.2], [3.3, 3.1], [3.9, 3.8]],
      [[3.1, 3.1], [3.9, 3.8]]],
    ['a cut smaller than a pixel still shows as a dot', [[7.2, 7.2], [7.3, 7.3]], [[7.2, 7.2], [7.3, 7.3]]],
    ['a turn wider than a pixel stays', [[0.5, 0.5], [0.6, 0.6], [4.5, 0.5], [4.6, 0.6], [4.5, 4.5]],
      [[0.5, 0.5], [4.5, 0.5], [4.5, 4.5]]],
    ['going a pixel out and coming back keeps the turn', [[0.5, 0.5], [1.5, 0.5], [0.5, 0.6], [0.7, 0.4]],
      [[0.5, 0.5], [1.5, 0.5], [0.5, 0.6], [0.7, 0.4]]],
    ['a cluster astride a pixel edge merges', [[0.9, 0.9], [1.1, 1.1], [0.95, 1.05], [1.2, 0.8], [1.0, 1.0]],
      [[0.9, 0.9], [1.0, 1.0]]],
  ] as [string, [number, number][], [number, number][]][])('%s', (_, points, want) => {
    expect(trace([down(points)]).polylines).toEqual([want]);
  });

  it('ten thousand points inside one pixel go to the pen as two', () => {
    const { polylines, n } = trace([down([...wiggle(20.1, 30.1, 10_000, 0.8), [20.5, 30.5]])]);
    expect(n).toBe(2);
    expect(polylines).toEqual([[[20.1, 30.1], [20.5, 30.5]]]);
  });

  it('pixels are those of the device map, not of the drawing units', () => {
    // At 4 device pixels per unit the quarter-unit steps are a pixel apart.
    const points: [number, number][] = [[0, 0], [0.25, 0], [0.5, 0], [0.75, 0]];
    expect(trace([down(points)]).n).toBe(2);
    expect(trace([down(points)], [4, 0, 0, 4, 0.5, 0.5]).n).toBe(4);
  });

  it('strokes go out in batches of whole polylines', () => {
    const seg = (x: number) => down([[x, 0], [x, 5], [x, 10]]);
    const { strokes } = trace([seg(0), seg(10), seg(20), seg(30), seg(40)], IDENTITY, 6);
    expect(strokes.map((s) => s.length)).toEqual([2, 2, 1]);
  });
});

describe('segments sorted into passes', () => {
  it.each([
    // segment, device pixels per unit, pass
    [{ pen: 'down', points: [[0, 0], [100, 0]] }, 1, PASS.draw],
    [{ pen: 'down', points: [[0, 0]] }, 1, PASS.none],
    [{ pen: 'up', points: [[0, 0]] }, 1, PASS.none],
    // The dash's first run is 3 units: a shorter travel is wholly inside it.
    [{ pen: 'up', points: [[0, 0], [1, 1], [2, 2]] }, 1, PASS.shortTravel],
    [{ pen: 'up', points: [[0, 0], [1.5, 0], [1.5, 1.6]] }, 1, PASS.travel],
    [{ pen: 'up', points: [[0, 0], [2.9, 0]] }, 1, PASS.shortTravel],
    [{ pen: 'up', points: [[0, 0], [2.9, 0]] }, 2, PASS.travel],
    [{ pen: 'up', points: [[0, 0], [0, 1.4]] }, -2, PASS.shortTravel],
  ] as [Segment, number, number][])('%j at %d per unit', (segment, k, want) => {
    // Lengths are measured on the device against a run of 3 device pixels; the map swaps the axes.
    expect(sortLines(linesOf([segment]), [0, k, k, 0, 5, 5], 3)[0]).toBe(want);
  });
});
