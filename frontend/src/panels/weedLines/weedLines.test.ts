import { describe, expect, it } from 'vitest';
import { addLine, linePairs, linesText, type WeedLine } from './weedLines';

const rect = [0, 100, 200, 300] as const;

describe('weed lines', () => {
  it('puts a new line at the middle, else the nearest free step either way', () => {
    const rows: { lines: WeedLine[]; axis: 'h' | 'v'; pos: number; id: number }[] = [
      { lines: [], axis: 'h', pos: 200, id: 1 },
      { lines: [], axis: 'v', pos: 100, id: 1 },
      // A second horizontal line: the middle plus one step (a tenth of the range).
      { lines: [{ id: 1, axis: 'h', pos: 200 }], axis: 'h', pos: 220, id: 2 },
      { lines: [{ id: 1, axis: 'h', pos: 200 }, { id: 2, axis: 'h', pos: 220 }], axis: 'h', pos: 180, id: 3 },
      { lines: [{ id: 1, axis: 'h', pos: 200 }, { id: 2, axis: 'h', pos: 220 }, { id: 5, axis: 'h', pos: 181 }], axis: 'h', pos: 240, id: 6 },
      // Lines of the other axis do not count; nor do ones half a step away.
      { lines: [{ id: 4, axis: 'v', pos: 200 }], axis: 'h', pos: 200, id: 5 },
      { lines: [{ id: 1, axis: 'h', pos: 210 }], axis: 'h', pos: 200, id: 2 },
    ];
    for (const r of rows) expect(addLine(r.lines, rect, r.axis)).toEqual({ id: r.id, axis: r.axis, pos: r.pos });
  });

  it('counts the lines and sends only those inside the box', () => {
    expect(linesText([])).toBe('No lines yet.');
    expect(linesText([{ id: 1, axis: 'h', pos: 150 }])).toBe('1 horizontal, 0 vertical.');
    const lines: WeedLine[] = [{ id: 1, axis: 'h', pos: 150 }, { id: 2, axis: 'v', pos: 250 }, { id: 3, axis: 'v', pos: 20 },
      { id: 4, axis: 'h', pos: 99 }];
    expect(linesText(lines)).toBe('2 horizontal, 2 vertical.');
    expect(linePairs(lines, rect)).toEqual([1, 150, 0, 20]);
  });
});
