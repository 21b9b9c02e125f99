import { describe, expect, it } from 'vitest';
import { objectList, stepNumber } from '../../canvas/toolNames';
import {
  AREA_H, AREA_W, canvasScale, clipLabel, decodeToolpath as decodePacked, isDraw, isDrawn, type Layout, layoutToolpath,
  mapPoint, placeLabels, type Pt, type TurnOptions, toolSequence, turnBack,
} from './cutPreviewLayout';
import { readPackedToolpath } from '../../bridge/packedToolpath';
import { packToolpath } from '../../bridge/packToolpath';

type Toolpath = Parameters<typeof packToolpath>[0];
// The record as the native side packs it, read as the page reads the answer.
const decodeToolpath = (tp: Toolpath) => decodePacked(readPackedToolpath(packToolpath(tp)));
const layoutOf = (tp: Toolpath, o: TurnOptions) => layoutToolpath(decodeToolpath(tp), o);

/** The drawn draws (or travels) as the drawing area shows them (rounded, so float noise and -0 compare equal). */
function onArea(l: Layout, draws: boolean): Pt[][] {
  const round = (v: number) => Math.round(v * 1e6) / 1e6 + 0;
  const { lines } = l;
  const out: Pt[][] = [];
  for (let i = 0; i < lines.flags.length; i++) {
    if (!isDrawn(lines, i) || isDraw(lines, i) !== draws) continue;
    const pts: Pt[] = [];
    for (let j = lines.starts[i]; j < lines.starts[i + 1]; j++) {
      const [x, y] = mapPoint(l.transform, [lines.xy[j * 2], lines.xy[j * 2 + 1]]);
      pts.push([round(x), round(y)]);
    }
    out.push(pts);
  }
  return out;
}

describe('turning points back from the machine frame', () => {
  it.each([
    [{ rotate: 'none' }, [3, 4]], [{ rotate: 'cw90' }, [-4, 3]], [{ rotate: 'cw180' }, [-3, -4]],
    [{ rotate: 'cw270' }, [4, -3]], [{ flip_y: true }, [3, -4]], [{ flip_x: true }, [-3, 4]],
    [{ rotate: 'cw90', flip_y: true, flip_x: true }, [4, -3]],
  ])('%j', (o, expected) => expect(turnBack([3, 4], o)).toEqual(expected));
});

describe('park labels', () => {
  it.each([
    // 10 characters = 56 units: 610 + 10 + 56 = 676 stays right, 611 goes left.
    [610, false], [611, true],
  ])('park at x %d: left %s', (x, left) => {
    expect(placeLabels(x, 100, [{ text: 'x'.repeat(10), color: null }]).left).toBe(left);
  });

  it('a colour swatch widens the block by 12 and moves the text', () => {
    const b = placeLabels(600, 100, [{ text: 'x'.repeat(10), color: '#f00' }]);
    expect(b.left).toBe(true);
    expect(b.lines[0]).toMatchObject({ swatchX: 582, textX: 578, baseline: 104 });
    expect(placeLabels(100, 100, [{ text: 'a', color: '#f00' }]).lines[0]).toMatchObject({ swatchX: 110, textX: 122 });
  });

  it('baselines stay above 474 and below the top', () => {
    const three = [1, 2, 3].map(() => ({ text: 'a', color: null }));
    expect(placeLabels(10, 470, three).lines.map((l) => l.baseline)).toEqual([446, 460, 474]);
    expect(placeLabels(10, 0, three).lines[0].baseline).toBe(13);
  });

  it.each([
    ['x'.repeat(44), 'x'.repeat(44)], ['x'.repeat(45), `${'x'.repeat(43)}…`],
  ])('label of %d characters', (text, shown) => expect(clipLabel(text)).toBe(shown));

  it('parks at one spot share a block; step numbers read absent keys as null', () => {
    const tp: Toolpath = {
      tools: [{ label: 'Blade', color: null, head: null, objects: [] }, { label: 'Pen', color: '#f00', head: null, objects: ['A'] },
        { label: 'Pen', color: '#00f', head: null, objects: ['B'] }],
      segments: [
        { pen: 'down', points: [[0, 0], [100, 50]], tool_change: { label: 'Pen', color: '#f00', objects: ['A'] } },
        { pen: 'up', points: [[100, 50], [100, 50]], tool_change: { label: 'Pen', color: '#00f', objects: ['B'] } },
      ],
    };
    const layout = layoutOf(tp, {});
    expect(layout.labels).toHaveLength(1);
    expect(layout.labels[0].lines.map((l) => l.text)).toEqual(['2. Pen: A', '3. Pen: B']);
    expect(stepNumber(tp.tools!, { label: 'Blade' })).toBe(1);
  });
});

describe('drawing', () => {
  it('an empty job centres the crosshair', () => {
    const l = layoutOf({}, {});
    expect(l.origin).toEqual([AREA_W / 2, AREA_H / 2]);
    expect([l.drawCount, l.travelCount]).toEqual([0, 0]);
  });

  it('counts every segment by pen but draws only those with two points; outline only in artboard mode', () => {
    const tp: Toolpath = { page: [[0, 0], [10, 0], [10, 10], [0, 10]], segments: [
      { pen: 'down', points: [[0, 0], [10, 10]] }, { pen: 'down', points: [[1, 1]] }, { pen: 'up', points: [[10, 10], [0, 0]] }] };
    const a = layoutOf(tp, { cut_mode: 'artboard' });
    expect([a.drawCount, a.travelCount, onArea(a, true).length, onArea(a, false).length]).toEqual([2, 1, 1, 1]);
    expect(a.outline).toHaveLength(4);
    expect(layoutOf(tp, { cut_mode: 'center' }).outline).toBeNull();
    // Fits the 608 × 408 inner area, centred.
    expect(onArea(a, true)).toEqual([[[136, 36], [544, 444]]]);
  });

  // A draw 10 along x and a travel 5 along y from the origin, turned back
  // and fitted: the lines and the crosshair move together.
  it.each([
    [{}, [[36, 88], [644, 88]], [[36, 88], [36, 392]], [36, 88]],
    [{ rotate: 'cw90' }, [[442, 36], [442, 444]], [[442, 36], [238, 36]], [442, 36]],
    [{ rotate: 'cw270', flip_x: true }, [[442, 444], [442, 36]], [[442, 444], [238, 444]], [442, 444]],
    [{ rotate: 'cw180', flip_y: true }, [[644, 88], [36, 88]], [[644, 88], [644, 392]], [644, 88]],
  ])('lines turned back by %j', (o, draw, travel, origin) => {
    const l = layoutOf({ segments: [{ pen: 'down', points: [[0, 0], [10, 0]] }, { pen: 'up', points: [[0, 0], [0, 5]] }] }, o);
    expect([onArea(l, true), onArea(l, false)]).toEqual([[draw], [travel]]);
    expect(l.origin.map((v) => Math.round(v * 1e6) / 1e6)).toEqual(origin);
  });
});

describe('tool sequence', () => {
  const blade = { label: 'Blade', color: null, head: null, objects: ['Box'] };
  const red = { label: 'Pen', color: '#ff0000', head: null, objects: ['Star'] };
  const blue = { label: 'Pen', color: '#0000ff', head: null, objects: ['Moon'] };

  it('merges and shortens object lists', () => {
    expect(objectList({ label: 'Pen', objects: ['A', 'A', 'B', 'C', 'D', 'E', 'F'] })).toBe('A ×2, B, C, D +2 more');
  });

  it.each([
    [[blade, red], [], 'A tool in each head, so the job never stops.'],
    [[blade, red, blue], [red, blue], 'The job pauses with the head clear of the work before each change.'],
    [[blade, red, blue], [blue], 'The job pauses with the heads clear of the work before step 3.'],
    [[blade, red, blue, { ...blue, color: '#0f0' }], [blue, { ...blue, color: '#0f0' }],
      'The job pauses with the heads clear of the work before steps 3 and 4.'],
    [[blade], [], null],
  ])('tools %#', (tools, changes, sentence) => {
    const seq = toolSequence(decodeToolpath({ tools, segments: changes.map((t) => ({ pen: 'up', points: [], tool_change: t })) }));
    expect(seq.pauses).toBe(sentence);
    expect(seq.first.length).toBe(tools.length - changes.length);
  });

  it('steps read titles and object lists', () => {
    const seq = toolSequence(decodeToolpath({ tools: [blade, { label: 'Pen', color: null, head: 'Right' }] }));
    expect(seq.steps.map((s) => s.text)).toEqual(['Blade: Box', 'Pen (Right)']);
  });
});

describe('the lines canvas is sized to the frame it fills', () => {
  it.each([
    // frame width in CSS pixels, device pixel ratio, device pixels per drawing unit
    [680, 1, 1],
    [453, 1, 453 / 680],
    [453, 2, (453 / 680) * 2],
    [340, Number.NaN, 0.5],
    [0, 1, 0],
    [-5, 1, 0],
    [100000, 1, 4096 / 680],
  ])('a frame %s wide at ratio %s paints at %s per unit', (width, dpr, px) => {
    expect(canvasScale(width, dpr)).toBeCloseTo(px, 12);
  });
});

describe('the answer is read in place', () => {
  it('the layout draws from the packed arrays themselves', () => {
    const tp = readPackedToolpath(packToolpath({ segments: [{ pen: 'down', points: [[0, 0], [10, 10]] },
      { pen: 'up', points: [[10, 10], [20, 0]] }] }));
    const l = layoutToolpath(decodePacked(tp), {});
    expect([l.lines.xy, l.lines.starts, l.lines.flags]).toEqual([tp.xy, tp.starts, tp.flags]);
    expect(l.lines.xy).toBe(tp.xy);
  });
});
