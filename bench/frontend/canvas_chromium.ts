// Canvas frame costs in Chromium on the real engine, for the 2,000-object
// mixed project the render benchmarks use (written by the wasm tree's
// render_items_node_timing with a path: KV_BENCH_PROJECT, default
// /tmp/mixed.kv). Reports p50 and p95 of: a frame after a one-object edit,
// a pointer move while dragging 1 and 500 selected objects (the move
// handler draws its frame at once), and a frame with a 300,000-point
// toolpath on the artboard. Asserts nothing.
import fs from 'node:fs';
import { it } from 'vitest';
import { openWithProject, pageSuite } from '../../frontend/tests/e2e/harness';

const suite = pageSuite({ mode: 'e2e' });

const quantiles = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  const q = (p: number) => s[Math.min(s.length - 1, Math.floor(p * s.length))].toFixed(2);
  return `p50 ${q(0.5)} ms, p95 ${q(0.95)} ms (${s.length} runs)`;
};

type Kv = {
  editor: Record<string, (...a: unknown[]) => unknown>;
  store: { refresh(): void; setSelection(ids: number[]): void; setPreviewToolpath(v: unknown): void };
  toolpath: { read(bytes: Uint8Array): unknown; pack(record: unknown): Uint8Array };
  redraw(): void;
  flush(): void;
  view: { scale: number; tx: number; ty: number };
};

it('canvas frames on 2,000 mixed objects', async () => {
  const file = process.env.KV_BENCH_PROJECT ?? '/tmp/mixed.kv';
  const text = fs.readFileSync(file, 'utf8');
  const doc = JSON.parse(text) as { sheets: { doc: { layers: { objects: { id: number }[] }[] } }[] };
  const ids = doc.sheets[0].doc.layers.flatMap((l) => l.objects.map((o) => o.id));
  const page = await openWithProject(suite, text, { viewport: { width: 1400, height: 1000 } });
  await page.waitForTimeout(1000);
  await page.evaluate((list) => { (window as unknown as { __ids: number[] }).__ids = list; }, ids);
  const count = ids.length;

  const edit = await page.evaluate(() => {
    const w = window as unknown as { __kv: Kv; __ids: number[] };
    const out: number[] = [];
    for (let i = 0; i < 40; i++) {
      const t = performance.now();
      w.__kv.editor.translateObject(w.__ids[i % 50], 0.5, 0);
      w.__kv.store.refresh();
      w.__kv.flush();
      out.push(performance.now() - t);
    }
    return out;
  });

  const drag = (n: number) => page.evaluate((selected) => {
    const w = window as unknown as { __kv: Kv; __ids: number[] };
    const canvas = document.querySelector<HTMLCanvasElement>('.pm-canvas')!;
    const r = canvas.getBoundingClientRect();
    w.__kv.store.setSelection(w.__ids.slice(0, selected));
    const v = w.__kv.view;
    // The first object is a 15 x 10 rectangle at the origin: press on its middle.
    const x = r.left + 7 * v.scale + v.tx, y = r.top + 5 * v.scale + v.ty;
    const fire = (type: string, dx: number) => canvas.dispatchEvent(new PointerEvent(type, {
      bubbles: true, pointerId: 1, pointerType: 'mouse', button: 0, buttons: type === 'pointerup' ? 0 : 1,
      clientX: x + dx, clientY: y, isPrimary: true }));
    const flush = () => w.__kv.flush();
    fire('pointerdown', 0);
    const out: number[] = [];
    for (let i = 1; i <= 60; i++) {
      const t = performance.now();
      fire('pointermove', 4 + i);
      flush();
      out.push(performance.now() - t);
    }
    fire('pointerup', 64);
    return out;
  }, n);
  const one = await drag(1);
  const many = await drag(500);

  const toolpath = await page.evaluate(() => {
    const w = window as unknown as { __kv: Kv };
    const segments = [];
    for (let s = 0; s < 3000; s++) {
      const points = [];
      for (let i = 0; i < 100; i++) points.push([(s % 60) * 4 + Math.cos(i / 16) * 2, Math.floor(s / 60) * 5 + i * 0.04]);
      segments.push({ pen: s % 2 ? 'down' : 'up', points, tool_change: null });
    }
    const { read, pack } = w.__kv.toolpath;
    w.__kv.store.setPreviewToolpath(read(pack({ page: [[0, 0], [254, 0], [254, 254], [0, 254]], tools: [], segments })));
    const out: number[] = [];
    for (let i = 0; i < 20; i++) {
      const t = performance.now();
      w.__kv.redraw();
      out.push(performance.now() - t);
    }
    w.__kv.store.setPreviewToolpath(null);
    return out;
  });

  console.log(`objects: ${count}`);
  console.log(`frame after a one-object edit: ${quantiles(edit)}`);
  console.log(`pointer move dragging 1 object: ${quantiles(one)}`);
  console.log(`pointer move dragging 500 objects: ${quantiles(many)}`);
  console.log(`frame with a 300,000-point toolpath: ${quantiles(toolpath)}`);
});
