import { describe, expect, it } from 'vitest';
import { isDrawableHref } from './images';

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
