import { describe, expect, it } from 'vitest';
import { exportIds, withExtension } from './exportPath';
import { stlDepthPx } from './flows';
import { toBase64 } from './imageData';
import { shortcutHint } from '../shell/menu/entries';

describe('export paths', () => {
  it.each<[string, string[], string]>([
    ['/w/art', ['svg'], '/w/art.svg'],
    ['/w/Art.Svg', ['svg'], '/w/Art.Svg'],
    ['/w/art.svg.bak', ['svg'], '/w/art.svg.bak.svg'],
    ['/w/photo', ['jpg', 'jpeg'], '/w/photo.jpg'],
    ['/w/photo.JPEG', ['jpg', 'jpeg'], '/w/photo.JPEG'],
    ['/w/artsvg', ['svg'], '/w/artsvg.svg'],
    ['/w/cut.', ['dxf'], '/w/cut..dxf'],
  ])('%s with %j -> %s', (path, exts, out) => {
    expect(withExtension(path, exts)).toBe(out);
  });

  it('exports the selection only when asked and something is selected', () => {
    expect(exportIds(true, [4, 2])).toEqual([4, 2]);
    expect(exportIds(true, [])).toEqual([]);
    expect(exportIds(false, [4])).toEqual([]);
  });

  it('gives STL walls a quarter inch or 6 mm in px', () => {
    expect(stlDepthPx('in')).toBe(24);
    expect(stlDepthPx('mm')).toBeCloseTo(6 * 96 / 25.4, 12);
  });
});

describe('base64 of image bytes', () => {
  // Sizes around the chunk boundary: a chunked encoder that padded each piece would differ here.
  it.each([0, 1, 2, 3, 32_767, 32_768, 32_769, 65_537, 100_000])('%i bytes match the reference', (n) => {
    const bytes = new Uint8Array(n);
    for (let i = 0; i < n; i++) bytes[i] = (i * 131 + 7) & 0xff;
    expect(toBase64(bytes)).toBe(Buffer.from(bytes).toString('base64'));
  });

  it('takes the built-in encoder where the bytes have one', () => {
    const bytes = Object.assign(new Uint8Array([1, 2, 3]), { toBase64: () => 'built-in' });
    expect(toBase64(bytes)).toBe('built-in');
  });
});

describe('shortcut hints', () => {
  it.each<[string, boolean, string, string]>([
    ['S', false, 'Linux x86_64', 'Ctrl+S'],
    ['S', true, 'Win32', '\u21e7Ctrl+S'],
    ['S', false, 'MacIntel', '\u2318S'],
    ['S', true, 'macOS', '\u21e7\u2318S'],
  ])('%s shift=%s on %s -> %s', (key, shift, platform, hint) => {
    expect(shortcutHint(key, { shift, platform })).toBe(hint);
  });
});
