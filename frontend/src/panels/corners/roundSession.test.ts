import { describe, expect, it } from 'vitest';
import { pickCorner, pickedLine, type RoundSession, scrubbedSize } from './roundSession';

const session = (picked: number[]): RoundSession => ({
  id: 1, d: 'M0 0', style: 'round', size: 0, picked,
  corners: [0, 1, 2, 3].map((ai) => ({ si: 0, ai, x: 0, y: 0 })),
});

describe('round corners session', () => {
  it.each([
    { picked: [0, 1, 2, 3], index: 2, shift: false, out: [2] },
    { picked: [0, 3], index: 1, shift: true, out: [0, 1, 3] },
    { picked: [0, 1, 3], index: 1, shift: true, out: [0, 3] },
    { picked: [], index: 0, shift: true, out: [0] },
  ])('a click on corner $index (shift $shift) over $picked picks $out', ({ picked, index, shift, out }) => {
    expect(pickCorner(session(picked), index, shift)).toEqual(out);
  });

  it.each([
    { picked: [0, 1, 2, 3], line: 'All 4 corners' },
    { picked: [1], line: '1 of 4 corners' },
    { picked: [], line: '0 of 4 corners' },
  ])('names $picked as "$line"', ({ picked, line }) => {
    expect(pickedLine(session(picked))).toBe(line);
  });

  it.each([
    // 16 screen px up at scale 1 is 10 artboard px: 10/96 in, 10/(96/25.4) mm.
    { at: 0, dy: -16, scale: 1, unit: 'in' as const, size: 10 / 96 },
    { at: 0, dy: -16, scale: 2, unit: 'mm' as const, size: (5 * 25.4) / 96 },
    { at: 0.1, dy: 160, scale: 1, unit: 'in' as const, size: 0 },
  ])('a scrub of $dy px from $at $unit at scale $scale gives $size', ({ at, dy, scale, unit, size }) => {
    expect(scrubbedSize(at, 100, 100 + dy, scale, unit)).toBeCloseTo(size, 9);
  });
});
