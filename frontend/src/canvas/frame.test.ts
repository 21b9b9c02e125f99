import { describe, expect, it } from 'vitest';
import { forEachStep } from './frame';

const steps = (first: number, last: number) => {
  const seen: number[] = [];
  forEachStep(first, last, (i) => seen.push(i));
  return seen;
};

describe('forEachStep', () => {
  it.each([
    ['a few steps, both ends included', -1, 2, [-1, 0, 1, 2]],
    ['one step', 7, 7, [7]],
    ['none when the range is empty', 5, 4, []],
    ['none for a range that is not a number', Number.NaN, 3, []],
  ])('%s', (_, first, last, expected) => {
    expect(steps(first, last)).toEqual(expected);
  });

  // Where a double no longer counts in ones, `i++` never reached the end:
  // a drawing with coordinates near 1e300 froze the rulers for good.
  it.each([
    ['far from the origin', 6e302, 6e302 + 1e290],
    ['an endless range', 0, Number.POSITIVE_INFINITY],
  ])('stops after 4096 steps %s', (_, first, last) => {
    expect(steps(first, last)).toHaveLength(4096);
  });
});
