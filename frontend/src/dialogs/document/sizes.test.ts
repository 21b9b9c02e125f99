import { describe, expect, it } from 'vitest';
import { committedLength, committedName, convertTyped, sizeText } from './sizes';

describe('typed sizes', () => {
  it('converts typed values through pixels, an unreadable field as 0', () => {
    const rows: [string, 'in' | 'mm', 'in' | 'mm', string][] = [
      ['12', 'in', 'mm', '304.8'], ['8.5', 'in', 'mm', '215.9'], ['210', 'mm', 'in', '8.268'],
      ['abc', 'in', 'mm', '0'], ['', 'mm', 'in', '0'], ['0.1', 'mm', 'mm', '0.1'],
    ];
    for (const [text, from, to, want] of rows) expect(convertTyped(text, from, to), `${text} ${from}`).toBe(want);
  });

  it('writes up to three decimals without trailing zeros', () => {
    expect(sizeText(100, 50, 'mm')).toBe('100 × 50 mm');
    expect(sizeText(8.26771653, 11.6929, 'in')).toBe('8.268 × 11.693 in');
  });

  it('keeps a value left in a field only when it is usable', () => {
    const names: [string, string][] = [['  Banner ', 'Banner'], ['   ', 'Old'], ['', 'Old']];
    for (const [text, want] of names) expect(committedName(text, 'Old'), JSON.stringify(text)).toBe(want);
    const lengths: [string, number][] = [['12.5', 12.5], ['0', 7], ['-3', 7], ['', 7], ['  ', 7], ['abc', 7], ['Infinity', 7]];
    for (const [text, want] of lengths) expect(committedLength(text, 7), JSON.stringify(text)).toBe(want);
  });
});
