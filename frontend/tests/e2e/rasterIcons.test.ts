// Icons and thumbnails of src/render on the real engine, read back on the page.
import { describe, expect, it } from 'vitest';
import { kv, openWithProject, pageSuite } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });

/** Loads an image address on the page and answers its size and the RGBA of a few points. */
const probe = (src: string, points: [number, number][]) => `(async () => {
  const img = new Image();
  img.src = ${src};
  await img.decode();
  const c = document.createElement('canvas');
  c.width = img.naturalWidth; c.height = img.naturalHeight;
  const ctx = c.getContext('2d');
  ctx.drawImage(img, 0, 0);
  return { size: [c.width, c.height],
    at: ${JSON.stringify(points)}.map(([x, y]) => Array.from(ctx.getImageData(x, y, 1, 1).data)) };
})()`;

describe('icons and thumbnails', () => {
  it('renders icons at a longer side of 1,024 and squares them with clamped padding', async () => {
    const page = await openWithProject(suite, project(600, 400, [[{ id: 1, x: 100, y: 100, w: 200, h: 50 }]]));
    expect(await kv(page, '(async () => { const r = await kv.raster.renderForIcons(kv.editor, null); ' +
      'return [r.bitmap.width, r.bitmap.height, ...r.bounds]; })()')).toEqual([1024, 683, 0, 0, 600, 400]);
    expect(await kv(page, '(async () => { const r = await kv.raster.renderForIcons(kv.editor, [1]); ' +
      'return [r.bitmap.width, r.bitmap.height, ...r.bounds]; })()')).toEqual([1024, 256, 100, 100, 300, 150]);
    // A 64 px icon of the 4:1 selection with padding 0.5 (taken as 0.4): 12.8 px wide, centred on white.
    const icon = await kv<{ size: number[]; at: number[][] }>(page, probe(
      'URL.createObjectURL(await (async () => { const r = await kv.raster.renderForIcons(kv.editor, [1]); ' +
      'return kv.raster.squareIcon(r.bitmap, 64, { padding: 0.5, background: "#ffffff" }); })())',
      [[32, 32], [40, 32], [32, 31]]));
    expect(icon.size).toEqual([64, 64]);
    expect(icon.at[0]).toEqual([220, 38, 38, 255]);
    expect(icon.at[1]).toEqual([255, 255, 255, 255]);
    expect(icon.at[2]).toEqual([220, 38, 38, 255]);
    await page.close();
  });

  it('gives an empty document a plain picture of the scaled artboard in its background, white when it has none', async () => {
    const page = await openWithProject(suite, project(600, 400, []));
    await kv(page, 'kv.editor.setBackground("#3366cc")');
    const blue = await kv<{ size: number[]; at: number[][] }>(page, probe('await kv.raster.thumbnail(kv.editor, 320, 0.8)',
      [[0, 0], [159, 106], [319, 212]]));
    expect(blue.size).toEqual([320, 213]);
    for (const p of blue.at) p.forEach((v, i) => expect(Math.abs(v - [51, 102, 204, 255][i])).toBeLessThanOrEqual(3));
    await kv(page, 'kv.editor.setBackground(null)');
    const white = await kv<{ size: number[]; at: number[][] }>(page, probe('await kv.raster.thumbnail(kv.editor, 120, 0.8)',
      [[5, 5]]));
    expect(white).toEqual({ size: [120, 80], at: [[255, 255, 255, 255]] });
    expect((await kv<string>(page, 'kv.raster.thumbnail(kv.editor, 120, 0.8)')).startsWith('data:image/jpeg;base64,')).toBe(true);
    await page.close();
  });
});
