// From an edit to the toolpath overlay drawn on the artboard, in Chromium on
// the real engine with the real `plot_preview` through kv-invoke: a project
// holding a 5 MB image, the Plotter open with "Show toolpath on artboard"
// ticked. Counts the project texts written and the previews asked for per
// edit, and times the edit beside `plot_preview` alone on the same text.
// Reports, asserts nothing.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { it } from 'vitest';
import { kv, openWithProject, pageSuite } from '../../frontend/tests/e2e/harness';
import { doc, list, machines, median } from './plotSetup';
import { makeNoisePng } from './noisePng';

const suite = pageSuite({ mode: 'e2e' });
const ROUNDS = 6;

it('edit to toolpath overlay with a 5 MB image in the project', async () => {
  const page = await openWithProject(suite, doc, {
    viewport: { width: 1280, height: 900 }, recordDraws: true, prefs: { machines },
    nativeEnv: { XDG_CONFIG_HOME: fs.mkdtempSync(path.join(os.tmpdir(), 'kv-bench-plot-')) },
    fake: { native: ['machine_catalog', 'plot_preview'], answers: { list_cutters: [], list_printers: [], list_serial_ports: [] } },
  });
  // A 3.75 MB PNG is a data URL of 5 MB.
  await makeNoisePng(page, 3_750_000);
  const docBytes = await kv<number>(page, `(() => {
    kv.editor.addImage(400, 400, 300, 300, kv.files.dataUrl(window.__png, 'png'), { kind: 'image', source: 'noise.png', hash: null });
    kv.store.bump();
    // Every project text written from here on is counted.
    const editor = kv.editor;
    const write = editor.toJson.bind(editor);
    window.__toJson = 0;
    window.__marks = {};
    editor.toJson = () => { window.__toJson++; const t = write(); window.__marks.written ??= performance.now(); return t; };
    // The native route's time, from the arguments' text handed over to the answer back.
    const route = window.__KV_NATIVE__;
    window.__KV_NATIVE__ = async (cmd, json) => {
      if (cmd !== 'plot_preview') return route(cmd, json);
      window.__marks.sent ??= performance.now();
      const answer = await route(cmd, json);
      window.__marks.answered ??= performance.now();
      return answer;
    };
    return write().length;
  })()`);
  await page.getByRole('button', { name: 'Plot', exact: true }).click();
  await page.getByRole('dialog', { name: 'Plotter' }).waitFor();
  await page.getByLabel('Show toolpath on artboard').check();

  const edits: { ms: number; phases: number[]; texts: number; previews: number }[] = [];
  for (let round = 0; round <= ROUNDS; round++) {
    const edit = await page.evaluate(async (n) => {
      type Call = { op: string; stroke: string };
      const w = window as unknown as { __toJson: number; __kvDraws: Record<string, Call[][]>; __overlayBase?: number;
        __marks: Record<string, number>;
        __KV_FAKE__: { calls(cmd: string): unknown[] };
        __kv: { editor: { addRect(x: number, y: number, w: number, h: number): number }; store: { bump(): void } } };
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const overlayStrokes = () => {
        const frames = w.__kvDraws['pm-canvas'] ?? [];
        return (frames[frames.length - 1] ?? []).filter((c) => c.op === 'stroke' && c.stroke === '#22c55e').length;
      };
      // Before the first edit: the overlay of the project as opened.
      while (w.__overlayBase === undefined && overlayStrokes() === 0) await frame();
      const base = (w.__overlayBase ??= overlayStrokes());
      const texts = w.__toJson;
      const previews = w.__KV_FAKE__.calls('plot_preview').length;
      w.__marks = {};
      const t = performance.now();
      // One rectangle more: one more cut on the overlay.
      w.__kv.editor.addRect(20 + n * 30, 20, 20, 20);
      w.__kv.store.bump();
      while (overlayStrokes() !== base + n + 1) await frame();
      const ms = performance.now() - t;
      const m = w.__marks;
      const phases = [m.written - t, m.sent - m.written, m.answered - m.sent, ms - (m.answered - t)];
      // Whatever else the edit set going is let finish before counting.
      await new Promise((r) => setTimeout(r, 2000));
      return { ms, phases, texts: w.__toJson - texts, previews: w.__KV_FAKE__.calls('plot_preview').length - previews };
    }, round);
    // The first edit also warms the page's code and the route.
    if (round > 0) edits.push(edit);
  }

  // plot_preview alone: the overlay's own last request sent again through the same route.
  const alone = await page.evaluate(async (rounds) => {
    const w = window as unknown as { __KV_FAKE__: { calls(cmd: string): { args: unknown }[] };
      __KV_NATIVE__: (cmd: string, json: string) => Promise<{ ok: boolean }> };
    const args = w.__KV_FAKE__.calls('plot_preview').at(-1)!.args;
    const out: number[] = [];
    for (let i = 0; i < rounds; i++) {
      const t = performance.now();
      // The arguments' text is written in the timing, as any bridge call writes it.
      await w.__KV_NATIVE__('plot_preview', JSON.stringify(args));
      out.push(performance.now() - t);
    }
    return out;
  }, ROUNDS);

  const ms = edits.map((e) => e.ms);
  console.log(`project text ${(docBytes / 1e6).toFixed(1)} MB`);
  console.log(`toJson per edit: ${edits.map((e) => e.texts).join(', ')} (goal 1)`);
  console.log(`plot_preview requests per edit (Cut preview and overlay): ${edits.map((e) => e.previews).join(', ')}`);
  console.log(`edit to overlay drawn: median ${median(ms).toFixed(0)} ms (${list(ms)})`);
  const phase = (i: number) => median(edits.map((e) => e.phases[i])).toFixed(0);
  console.log(`  medians: edit to text written ${phase(0)} ms, to the route called ${phase(1)} ms, route ${phase(2)} ms, answer to overlay drawn ${phase(3)} ms`);
  console.log(`plot_preview alone through the same route: median ${median(alone).toFixed(0)} ms (${list(alone)})`);
  console.log(`  ratio ${(median(ms) / median(alone)).toFixed(2)} (goal at most 1.5)`);
  await page.close();
});
