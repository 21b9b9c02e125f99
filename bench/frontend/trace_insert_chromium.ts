// Tracing results as the dialogs meet them, in Chromium on the real engine:
// inserting 40,000- and 60,000-node results through importSvgFragment (goal
// under 1 s each), and the Vectorize preview of a 20 MB SVG (goal: no task
// of the page over 200 ms). Reports figures; asserts nothing.
import { it } from 'vitest';
import { kv, openWithProject, pageSuite } from '../../frontend/tests/e2e/harness';
import { project } from '../../frontend/tests/e2e/fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });

/** An SVG of `paths` closed paths with `perPath` nodes each, laid out on a grid. */
function tracedSvg(paths: number, perPath: number): string {
  const parts: string[] = [];
  for (let p = 0; p < paths; p++) {
    const cx = (p % 100) * 12 + 6, cy = Math.floor(p / 100) * 12 + 6;
    let d = '';
    for (let k = 0; k < perPath; k++) {
      const a = (2 * Math.PI * k) / perPath;
      d += `${k === 0 ? 'M' : 'L'}${(cx + 5 * Math.cos(a)).toFixed(2)} ${(cy + 5 * Math.sin(a)).toFixed(2)}`;
    }
    parts.push(`<path fill="#${(p % 4096).toString(16).padStart(3, '0')}" d="${d}Z"/>`);
  }
  return `<svg xmlns="http://www.w3.org/2000/svg" width="1200" height="${Math.ceil(paths / 100) * 12}">${parts.join('')}</svg>`;
}

it('inserting large traces', async () => {
  const page = await openWithProject(suite, project(1200, 1200, []), { viewport: { width: 1280, height: 900 } });
  for (const [paths, perPath] of [[4000, 10], [6000, 10], [400, 150]]) {
    const svg = tracedSvg(paths, perPath);
    const runs: string[] = [];
    for (let i = 0; i < 3; i++) {
      runs.push(await page.evaluate((text) => {
        const w = window as unknown as { __kv: { editor: Record<string, (...a: unknown[]) => unknown>; store: { bump(): void } } };
        const e = w.__kv.editor;
        const before = new Set((e.objectSummaries() as { id: number }[]).map((o) => o.id));
        const t = performance.now();
        e.importSvgFragment(text, { kind: 'traced', source: 'bench.png' });
        const imported = performance.now();
        const added = (e.objectSummaries() as { id: number }[]).map((o) => o.id).filter((id) => !before.has(id));
        e.groupObjects(added);
        const grouped = performance.now();
        w.__kv.store.bump();
        const done = performance.now();
        for (const id of added) e.removeObject(id);
        w.__kv.store.bump();
        return `${(done - t).toFixed(0)} (import ${(imported - t).toFixed(0)}, group ${(grouped - imported).toFixed(0)}, commit ${(done - grouped).toFixed(0)})`;
      }, svg));
    }
    console.log(`insert ${paths * perPath} nodes (${paths} paths, ${(svg.length / 1e6).toFixed(1)} MB): `
      + `${runs.join('; ')} ms`);
  }
  await page.close();
});

it('previewing a 20 MB trace', async () => {
  const png = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  const page = await openWithProject(suite, project(1200, 1200, []), {
    viewport: { width: 1280, height: 900 },
    fake: { answers: { 'plugin:dialog|open': '/bench/big.png', read_binary_file: png, image_has_transparent_background: false } },
  });
  // Made in the page: 20 MB does not travel well through the page's set-up script.
  const size = await page.evaluate((source) => {
    const make = (0, eval)(`(${source})`) as (paths: number, perPath: number) => string;
    const text = make(60_000, 24);
    (window as unknown as { __KV_FAKE__: { setAnswer(c: string, v: unknown): void } }).__KV_FAKE__
      .setAnswer('vectorize_image', { svg: text, paths: 60_000, nodes: 60_000 * 24, palette: ['#000'] });
    return text.length;
  }, tracedSvg.toString());
  await page.evaluate(() => {
    const w = window as unknown as { __longest: number[] };
    w.__longest = [];
    new PerformanceObserver((list) => { for (const e of list.getEntries()) w.__longest.push(e.duration); })
      .observe({ type: 'longtask', buffered: false });
  });
  await page.getByRole('button', { name: 'Vectorize' }).click();
  const dialog = page.getByRole('dialog', { name: 'Vectorize image' });
  await dialog.getByRole('button', { name: 'Choose image…' }).click();
  const img = dialog.getByRole('img', { name: 'The traced result' });
  await img.waitFor({ timeout: 120_000 });
  await img.evaluate((el: HTMLImageElement) => el.decode());
  await page.waitForTimeout(500);
  const tasks = await page.evaluate(() => (window as unknown as { __longest: number[] }).__longest);
  console.log(`20 MB preview (${(size / 1e6).toFixed(1)} MB): longest task ${Math.max(0, ...tasks).toFixed(0)} ms; `
    + `tasks over 50 ms: ${tasks.map((t) => t.toFixed(0)).join(', ') || 'none'}`);
  await page.close();
});
