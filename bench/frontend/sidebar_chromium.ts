// The sidebar's cost per engine revision at 5,000 objects and a colour
// chooser drag over 200 selected objects, in Chromium on the real engine.
// Reports p50 and p95; asserts nothing.
import { it } from 'vitest';
import { kv, openWithProject, pageSuite } from '../../frontend/tests/e2e/harness';
import { project } from '../../frontend/tests/e2e/fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });

const quantiles = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  const q = (p: number) => s[Math.min(s.length - 1, Math.floor(p * s.length))].toFixed(2);
  return `p50 ${q(0.5)} ms, p95 ${q(0.95)} ms (${s.length} runs)`;
};

it('sidebar per revision and chooser drag', async () => {
  const page = await openWithProject(suite, project(1152, 1152, [[{ id: 1, x: 0, y: 0, w: 10, h: 10 }]]),
    { viewport: { width: 1280, height: 900 } });
  await kv(page, `(() => { const e = kv.editor; const ids = [];
    for (let i = 0; i < 5000; i++) { const id = e.addRect((i % 70) * 16, Math.floor(i / 70) * 16, 12, 12);
      e.setFill(id, '#' + (i % 7 * 30 + 16).toString(16) + '6699'); ids.push(id); }
    kv.store.bump(); kv.store.setSelection([ids[10]]); window.__ids = ids; })()`);
  await page.waitForTimeout(500);
  // The reads the panels make per revision: the tree, the colours and the visible rows' thumbnails.
  const reads = await page.evaluate(() => {
    const w = window as unknown as { __kv: { editor: Record<string, (...a: unknown[]) => unknown> }; __ids: number[] };
    const e = w.__kv.editor;
    const out: number[] = [];
    for (let i = 0; i < 40; i++) {
      const t = performance.now();
      e.layerTree();
      e.documentColors();
      for (const id of w.__ids.slice(0, 24)) { e.objectRenderItem(id); e.objectBounds(id); e.objectPlot(id); }
      out.push(performance.now() - t);
    }
    return out;
  });
  const part = (expr: string) => page.evaluate((code) => {
    const w = window as unknown as { __kv: unknown };
    const f = new Function('kv', code) as (kv: unknown) => void;
    const out: number[] = [];
    for (let i = 0; i < 40; i++) {
      const t = performance.now();
      f(w.__kv);
      out.push(performance.now() - t);
    }
    return out;
  }, expr);
  const tree = await part('kv.editor.layerTree();');
  const colors = await part('kv.editor.documentColors();');
  // A whole revision as the page meets it: the store notified, React and the canvas frame done.
  const whole = await page.evaluate(async () => {
    const w = window as unknown as { __kv: { store: { refresh(): void } } };
    const out: number[] = [];
    for (let i = 0; i < 30; i++) {
      const t = performance.now();
      w.__kv.store.refresh();
      await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      out.push(performance.now() - t);
    }
    return out;
  });
  const drag = await page.evaluate(() => {
    const w = window as unknown as { __kv: { store: { setSelection(ids: number[]): void;
      setPaint(k: string, c: string, commit: boolean): void }; redraw(): void }; __ids: number[] };
    w.__kv.store.setSelection(w.__ids.slice(0, 200));
    const out: number[] = [];
    for (let i = 0; i < 60; i++) {
      const t = performance.now();
      w.__kv.store.setPaint('fill', `#${(i * 4).toString(16).padStart(2, '0')}40c0`, false);
      w.__kv.redraw();
      out.push(performance.now() - t);
    }
    return out;
  });
  console.log(`sidebar engine reads at 5,000 objects: ${quantiles(reads)}`);
  console.log(`  of which layerTree: ${quantiles(tree)}; documentColors: ${quantiles(colors)}`);
  console.log(`whole revision (store, React, canvas frame): ${quantiles(whole)}`);
  console.log(`chooser drag step over 200 objects (paint + redraw): ${quantiles(drag)}`);
});
