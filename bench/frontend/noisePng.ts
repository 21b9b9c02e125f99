// A PNG that does not compress, made in the page, for benchmarks of large embedded images.
import type { Page } from 'playwright-core';

/** A PNG of random pixels (so it does not compress) of about `bytes` bytes, kept in the page as `__png`. */
export function makeNoisePng(page: Page, bytes: number): Promise<number> {
  return page.evaluate(async (size) => {
    // Alpha stays opaque and compresses away: about 3.45 bytes a pixel remain.
    const side = Math.ceil(Math.sqrt(size / 3.45));
    const canvas = new OffscreenCanvas(side, side);
    const ctx = canvas.getContext('2d')!;
    const pixels = ctx.createImageData(side, side);
    for (let i = 0; i < pixels.data.length; i += 65_536) crypto.getRandomValues(pixels.data.subarray(i, i + 65_536));
    for (let i = 3; i < pixels.data.length; i += 4) pixels.data[i] = 255;
    ctx.putImageData(pixels, 0, 0);
    const png = new Uint8Array(await (await canvas.convertToBlob({ type: 'image/png' })).arrayBuffer());
    (window as unknown as { __png: Uint8Array }).__png = png;
    return png.length;
  }, bytes);
}
