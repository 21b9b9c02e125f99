import { describe, expect, it } from 'vitest';
import { sameSlice } from './slices';

describe('sameSlice', () => {
  const row = { id: 1, name: 'A' };
  const cases: { what: string; a: unknown; b: unknown; same: boolean }[] = [
    { what: 'one value', a: 3, b: 3, same: true },
    { what: 'NaN and NaN', a: Number.NaN, b: Number.NaN, same: true },
    { what: 'two values', a: 3, b: 4, same: false },
    { what: 'fields alike', a: { x: 1, y: 'a' }, b: { x: 1, y: 'a' }, same: true },
    { what: 'a field apart', a: { x: 1, y: 'a' }, b: { x: 1, y: 'b' }, same: false },
    { what: 'a field more', a: { x: 1 }, b: { x: 1, y: undefined }, same: false },
    { what: 'new id lists of the same ids', a: { ids: [1, 2] }, b: { ids: [1, 2] }, same: true },
    { what: 'id lists apart', a: { ids: [1, 2] }, b: { ids: [2, 1] }, same: false },
    { what: 'rows alike', a: { tabs: [{ ...row }] }, b: { tabs: [{ ...row }] }, same: true },
    { what: 'rows apart', a: { tabs: [{ ...row }] }, b: { tabs: [{ ...row, name: 'B' }] }, same: false },
    { what: 'a small record field alike', a: { node: { si: 0, ai: 1 } }, b: { node: { si: 0, ai: 1 } }, same: true },
    { what: 'deeper records are compared by identity', a: { v: { g: [1] } }, b: { v: { g: [1] } }, same: false },
    { what: 'a list and a record', a: [1], b: { 0: 1 }, same: false },
    { what: 'null and a record', a: null, b: {}, same: false },
  ];
  it.each(cases)('$what', ({ a, b, same }) => expect(sameSlice(a, b)).toBe(same));
});
