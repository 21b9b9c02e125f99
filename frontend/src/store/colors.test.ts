import { describe, expect, it } from 'vitest';
import { cssToHex, normalizeHex } from './colors';

describe('colour texts', () => {
  it.each([
    [' #ABC ', '#aabbcc'], ['12ab34', '#12ab34'], ['#12345', null], ['red', null], ['', null],
  ])('normalizeHex(%j) -> %j', (text, hex) => {
    expect(normalizeHex(text)).toBe(hex);
  });

  it.each([
    ['', '#000000'], ['#FFF', '#ffffff'], ['#zzz', '#000000'], ['rgb(255, 0, 10)', '#ff000a'],
    ['RGBA(300, -5, 7.9, 0.5)', '#ff000780'], ['rgba(1, 2, 3, 1)', '#010203'], ['rgb(x, 2, 3)', '#000203'],
    ['hsl(0, 0%, 0%)', '#000000'],
  ])('cssToHex(%j) -> %j', (css, hex) => {
    expect(cssToHex(css)).toBe(hex);
  });
});
