import { describe, expect, it } from 'vitest';
import { nativeRecord } from './nativeRecord';

describe('nativeRecord', () => {
  it.each([
    ['drops null and non-finite numbers', { force: null, speed: Number.NaN, passes: 2, over: Infinity },
      [], { passes: 2 }],
    ['rounds integer fields at any depth', { passes: 2.6, offset: 1.5, reg_marks: { thickness: 0.4, copies: 1.49 } },
      ['passes', 'copies'], { passes: 3, offset: 1.5, reg_marks: { thickness: 0.4, copies: 1 } }],
    ['saturates huge integers', { passes: 1e300 }, ['passes'], { passes: Number.MAX_SAFE_INTEGER }],
    ['cleans lists', { points: [1, Number.NaN, null, 3] }, [], { points: [1, 3] }],
    ['keeps texts and flags in their exact form', { units: 'mm', flip_y: false, cut_mode: 'Artboard' }, [],
      { units: 'mm', flip_y: false, cut_mode: 'Artboard' }],
  ])('%s', (_what, record, integers, expected) => {
    expect(nativeRecord(record as Record<string, unknown>, integers)).toEqual(expected);
  });
});
