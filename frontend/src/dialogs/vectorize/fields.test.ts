import { describe, expect, it } from 'vitest';
import { clampField, countText, imageMime, parseTyped, pngWidth, statusLine } from './fields';

describe('typed numbers', () => {
  const speckle = { min: 0, max: 16, integer: true };
  const accuracy = { min: 0.1, max: 20 };
  it.each([
    ['a fraction in a whole-number field is rounded', speckle, 4.5, 5],
    ['rounding happens after clamping', speckle, 16.4, 16],
    ['below the range', speckle, -3, 0],
    ['blank text is no number and becomes the minimum', accuracy, parseTyped('  '), 0.1],
    ['text that is not a number becomes the minimum', accuracy, parseTyped('abc'), 0.1],
    ['infinity becomes the minimum, not the maximum', accuracy, Infinity, 0.1],
    ['a fraction stays in a fractional field', accuracy, 0.25, 0.25],
    ['above the range', accuracy, 99, 20],
  ])('%s', (_name, range, typed, expected) => {
    expect(clampField(typed, range)).toBe(expected);
  });
});

describe('image data addresses', () => {
  it.each([
    ['/a/logo.png', 'image/png'], ['/a/LOGO.PNG', 'image/png'], ['C:\\x\\scan.bmp', 'image/bmp'],
    ['/a/photo.jpg', 'image/jpeg'], ['/a/photo.jpeg', 'image/jpeg'], ['/a/no-extension', 'image/jpeg'],
    ['/a.png/file', 'image/jpeg'],
  ])('%s is %s', (path, mime) => expect(imageMime(path)).toBe(mime));

  it('reads the width from a PNG header and refuses other bytes', () => {
    const header = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 73, 72, 68, 82, 0, 1, 0x02, 0x58, 0, 0, 0, 9];
    expect(pngWidth(new Uint8Array(header))).toBe(66_136);
    expect(pngWidth(new Uint8Array(header.slice(0, 20)))).toBeNull();
    expect(pngWidth(new Uint8Array([0xff, 0xd8, ...header.slice(2)]))).toBeNull();
  });
});

describe('status line', () => {
  const counts = `${countText(1, 'path')}, ${countText(12_400, 'node')}`;
  it.each([
    ['timed', { seconds: 1.25, busySeconds: null, outOfDate: false, manualHint: null }, '1 path, 12400 nodes, 1.3s'],
    ['while running the change is not told', { seconds: 0.5, busySeconds: 3, outOfDate: true, manualHint: null },
      '1 path, 12400 nodes, 0.5s, updating\u2026 3s'],
    ['out of date', { seconds: null, busySeconds: null, outOfDate: true, manualHint: null }, '1 path, 12400 nodes, settings changed'],
    ['out of date by hand', { seconds: null, busySeconds: null, outOfDate: true, manualHint: 'click Trace to update' },
      '1 path, 12400 nodes, settings changed, click Trace to update'],
  ])('%s', (_name, parts, expected) => expect(statusLine({ counts, ...parts })).toBe(expected));

  it('puts thousands separators in when asked', () => {
    expect(countText(61_234, 'node', true)).toBe('61,234 nodes');
    expect(countText(1, 'stroke', true)).toBe('1 stroke');
  });
});
