import { describe, expect, it } from 'vitest';
import { penDown, readPackedToolpath, roleOf } from './packedToolpath';
import { packToolpath } from './packToolpath';

const pen = { label: 'Pen', color: '#ff0000', head: 'Right', objects: ['Star'] };
const record = {
  units: 'inch',
  segments: [
    { pen: 'up', points: [[0, 0], [1, null]] },
    { pen: 'down', points: [[1, 2], [3, 4], [5, -6]], attrs: { role: 'cut' } },
    { pen: 'up', points: [[5, -6], [0, 0]], tool_change: pen },
    { pen: 'down', points: [[0, 0], [0.1, 0.2]], attrs: { role: 'draw' } },
    { pen: 'down', points: [], attrs: { role: 'ignore' } },
  ],
  page: [[0, 0], [10, 0], [10, 5], [0, 5]],
  tools: [{ label: 'Blade' }, pen],
  up_speed: 2.5,
};

describe('the packed toolpath', () => {
  it('reads back what was packed, in place', () => {
    const bytes = packToolpath(record);
    const tp = readPackedToolpath(bytes);
    expect(tp.xy.buffer).toBe(bytes.buffer);
    expect(Array.from(tp.starts)).toEqual([0, 2, 5, 7, 9, 9]);
    expect(Array.from(tp.xy)).toEqual([0, 0, 1, NaN, 1, 2, 3, 4, 5, -6, 5, -6, 0, 0, 0, 0, 0.1, 0.2]);
    expect([0, 1, 2, 3, 4].map((i) => [penDown(tp, i), roleOf(tp, i)])).toEqual([
      [false, 'cut'], [true, 'cut'], [false, 'cut'], [true, 'draw'], [true, 'ignore']]);
    expect(tp.changes).toEqual([{ segment: 2, tool: pen }]);
    expect(tp).toMatchObject({ units: 'inch', page: record.page, tools: record.tools, up_speed: 2.5 });
  });

  it('copies a view that does not start on an 8-byte boundary', () => {
    const bytes = packToolpath(record);
    const framed = new Uint8Array(bytes.length + 3);
    framed.set(bytes, 3);
    const tp = readPackedToolpath(framed.subarray(3));
    expect(Array.from(tp.starts)).toEqual([0, 2, 5, 7, 9, 9]);
    expect(tp.xy[4]).toBe(1);
  });

  it.each([
    ['nothing', new Uint8Array(0)],
    ['a header longer than the answer', Uint8Array.of(200, 0, 0, 0, 123)],
    ['arrays shorter than the header says', packToolpath(record).subarray(0, 100)],
  ])('refuses %s', (_what, bytes) => {
    expect(() => readPackedToolpath(bytes)).toThrow();
  });
});
