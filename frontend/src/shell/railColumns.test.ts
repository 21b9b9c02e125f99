import { describe, expect, it } from 'vitest';
import { railColumns } from './railColumns';

describe('railColumns', () => {
  it.each([
    [579, 'small', 3], [580, 'small', 2], [719, 'medium', 3], [720, 'medium', 2],
    [809, 'large', 3], [810, 'large', 2], [700, 'small', 2],
  ] as const)('height %i with %s icons gives %i columns', (height, size, columns) => {
    expect(railColumns(height, size)).toBe(columns);
  });
});
