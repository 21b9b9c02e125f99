import { describe, expect, it } from 'vitest';
import { declaredSize, sizeRefusal } from './imageData';

const be32 = (v: number) => [v >>> 24, (v >>> 16) & 255, (v >>> 8) & 255, v & 255];
const le16 = (v: number) => [v & 255, v >>> 8];
const le24 = (v: number) => [v & 255, (v >>> 8) & 255, v >>> 16];
const bytes = (...parts: (string | number[])[]) =>
  Uint8Array.from(parts.flatMap((p) => (typeof p === 'string' ? [...p].map((c) => c.charCodeAt(0)) : p)));

const png = (w: number, h: number) => bytes('\x89PNG\r\n\x1a\n', [0, 0, 0, 13], 'IHDR', be32(w), be32(h), [8, 6, 0, 0, 0]);
const gif = (w: number, h: number) => bytes('GIF89a', le16(w), le16(h), [0, 0, 0]);
const bmp = (w: number, h: number) => bytes('BM', new Array(12).fill(0), [40, 0, 0, 0], [...le16(w), 0, 0],
  [...le16(h & 0xffff), (h >> 16) & 255, (h >> 24) & 255]);
const webpX = (w: number, h: number) => bytes('RIFF', [0, 0, 0, 0], 'WEBPVP8X', [10, 0, 0, 0, 0, 0, 0, 0], le24(w - 1),
  le24(h - 1));
// A JPEG whose frame header comes after an application segment.
const jpeg = (w: number, h: number) => bytes([0xff, 0xd8, 0xff, 0xe1, 0, 6], 'Exif', [0xff, 0xc0, 0, 17, 8],
  [h >> 8, h & 255, w >> 8, w & 255], [3, 1, 0x22, 0]);

describe('declaredSize', () => {
  it.each([
    ['png', png(100_000_000, 1), { width: 100_000_000, height: 1 }],
    ['gif', gif(60_000, 2), { width: 60_000, height: 2 }],
    ['bmp, stored bottom up', bmp(7, 5), { width: 7, height: 5 }],
    ['bmp, stored top down', bmp(7, -5), { width: 7, height: 5 }],
    ['webp', webpX(40_000, 3), { width: 40_000, height: 3 }],
    ['jpeg', jpeg(1, 65_000), { width: 1, height: 65_000 }],
    ['no image', bytes('hello there, not an image at all'), null],
    ['a cut png', png(5, 5).subarray(0, 20), null],
  ])('%s', (_, b, size) => {
    expect(declaredSize(b)).toEqual(size);
  });
});

describe('sizeRefusal', () => {
  it.each([
    [png(100_000_000, 1), 'This image is too large (100000000 x 1 pixels): a side may be at most 32,768 pixels.'],
    [jpeg(1, 40_000), 'This image is too large (1 x 40000 pixels): a side may be at most 32,768 pixels.'],
    [png(20_000, 20_000), 'This image is too large (20000 x 20000 pixels).'],
    [png(32_768, 3_000), null],
    [png(5_000, 20_000), null],
    [bytes('plain text'), null],
  ])('%#', (b, sentence) => {
    expect(sizeRefusal(b)).toBe(sentence);
  });
});
