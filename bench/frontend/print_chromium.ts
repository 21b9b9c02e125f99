// Print preview costs in Chromium on the real engine: the Print dialog from
// the toolbar click to its laid-out sheet on a 12 × 12 in artboard with 1,000
// objects, the render steps on their own (scale 2, and 3 for printing with
// marks), and a 5 MB PNG made ready for the bridge as its print_image call
// sends it (the arguments' JSON with the bytes named by number, and the one
// body buffer). Reports p50 and p95; asserts nothing.
import { it } from 'vitest';
import { kv, openWithProject, pageSuite } from '../../frontend/tests/e2e/harness';
import { project } from '../../frontend/tests/e2e/fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });

const quantiles = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  const q = (p: number) => s[Math.min(s.length - 1, Math.floor(p * s.length))].toFixed(1);
  return `p50 ${q(0.5)} ms, p95 ${q(0.95)} ms (${s.length} runs)`;
};

const LAYOUT = {
  page_width: 215.9, page_height: 279.4, printable: { x: 3.2, y: 4.2, width: 209.5, height: 271 },
  artwork: { x: 3.2, y: 4.2, width: 209.5, height: 209.5 }, content: null, scale: 0.687, overflows: false,
  overflow_mm: 0, borderless: false,
};

it('print preview at 1,000 objects', async () => {
  const page = await openWithProject(suite, project(1152, 1152, [[{ id: 1, x: 0, y: 0, w: 10, h: 10 }]]), {
    viewport: { width: 1280, height: 900 },
    fake: { answers: { list_printers: [{ name: 'Office', installed: true }], page_layout: LAYOUT,
      printer_capabilities: { papers: [{ id: 'letter', name: 'Letter' }], current_paper: 'letter', source: 'ipp' } } },
  });
  await kv(page, `(() => { const e = kv.editor;
    for (let i = 0; i < 1000; i++) { const id = e.addRect((i % 40) * 28, Math.floor(i / 40) * 28, 22, 22);
      e.setFill(id, '#' + (i % 7 * 30 + 16).toString(16) + '6699'); }
    kv.store.bump(); })()`);
  await page.waitForTimeout(500);
  const opened: number[] = [];
  for (let i = 0; i < 6; i++) {
    const t = Date.now();
    await page.locator('header.pm-toolbar').getByRole('button', { name: 'Print', exact: true }).click();
    const dialog = page.getByRole('dialog', { name: 'Print' });
    await dialog.getByRole('img', { name: /^Page preview/ }).waitFor({ timeout: 60_000 });
    opened.push(Date.now() - t);
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    await dialog.waitFor({ state: 'detached' });
  }
  const steps = (scale: number) => page.evaluate(async (s) => {
    const w = window as unknown as { __kv: { editor: unknown; raster: { render: (...a: unknown[]) => Promise<{ blob: Blob }>;
      blobToDataUrl: (b: Blob) => Promise<string> } } };
    const out: number[] = [];
    for (let i = 0; i < 5; i++) {
      const t = performance.now();
      const r = await w.__kv.raster.render(w.__kv.editor, null, { scale: s, frame: 'artboard', background: '#ffffff' });
      new Uint8Array(await r.blob.arrayBuffer());
      await w.__kv.raster.blobToDataUrl(r.blob);
      out.push(performance.now() - t);
    }
    return out;
  }, scale);
  const atTwo = await steps(2);
  const atThree = await steps(3);
  const crossing = await page.evaluate(() => {
    const png = new Uint8Array(5 * 1024 * 1024).map((_, i) => (i * 31) & 255);
    const args = { png, printer: 'Office', copies: 1, fit: true, orientation: 'portrait', options: { PageSize: 'letter' },
      renderScale: 2, exact: false };
    const text: number[] = [];
    const body: number[] = [];
    for (let i = 0; i < 8; i++) {
      const t = performance.now();
      const blobs: Uint8Array[] = [];
      const json = JSON.stringify(args, (_k, v) => (v instanceof Uint8Array ? { $bytes: blobs.push(v) - 1 } : v));
      const t1 = performance.now();
      const encoded = new TextEncoder().encode(json);
      const out = new Uint8Array(encoded.length + png.length);
      out.set(encoded);
      out.set(png, encoded.length);
      text.push(t1 - t);
      body.push(performance.now() - t1);
    }
    return { text, body };
  });
  console.log(`Print dialog, toolbar click to laid-out preview, 1,000 objects on 12 × 12 in: ${quantiles(opened)}`);
  console.log(`render + encode + byte list + data URL at scale 2: ${quantiles(atTwo)}`);
  console.log(`the same at scale 3 (print with marks): ${quantiles(atThree)}`);
  console.log(`a 5 MB PNG for print_image: arguments' JSON ${quantiles(crossing.text)}; body buffer ${quantiles(crossing.body)}`);
});
