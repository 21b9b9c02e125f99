import { describe, expect, it } from 'vitest';
import { hrefSizeRefusal, isDrawableHref } from './images';

describe('isDrawableHref', () => {
  it.each([
    ['data:image/png;base64,iVBORw0KGgo=', true],
    ['DATA:image/jpeg;base64,/9j/', true],
    [' data:image/svg+xml,<svg/>', true],
    ['blob:http://127.0.0.1:5173/6d1f0c2e', true],
    ['http://127.0.0.1:8931/track.png', false],
    ['https://example.com/a.png', false],
    ['//example.com/a.png', false],
    ['file:///etc/hostname', false],
    ['javascript:alert(1)', false],
    ['korvantile://localhost/__kv/bytes/1', false],
    ['/__kv/call', false],
    ['track.png', false],
    ['data:text/html,<script>alert(1)</script>', false],
    ['', false],
  ])('%s: %s', (href, drawable) => {
    expect(isDrawableHref(href)).toBe(drawable);
  });
});

describe('hrefSizeRefusal', () => {
  const be32 = (v: number) => [v >>> 24, (v >>> 16) & 255, (v >>> 8) & 255, v & 255];
  const png = (w: number, h: number) => Buffer.from([0x89, 0x50, 0x4e, 0x47, 13, 10, 26, 10, 0, 0, 0, 13,
    0x49, 0x48, 0x44, 0x52, ...be32(w), ...be32(h), 8, 6, 0, 0, 0, 0, 0, 0, 0]).toString('base64');
  it.each([
    [`data:image/png;base64,${png(100_000_000, 1)}`, 'This image is too large (100000000 x 1 pixels): a side may be at most 32,768 pixels.'],
    [`DATA:image/png;BASE64,${png(1, 40_000)}`, 'This image is too large (1 x 40000 pixels): a side may be at most 32,768 pixels.'],
    [`data:image/png;base64,${png(640, 480)}`, null],
    [`data:image/png,${png(100_000_000, 1)}`, null],
    ['data:image/png;base64,!!!!', null],
    ['blob:http://127.0.0.1/1', null],
  ])('%#', (href, sentence) => {
    expect(hrefSizeRefusal(href)).toBe(sentence);
  });
});
