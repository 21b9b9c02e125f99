// Keystroke to outlines on screen in the in-place text editor for a text of
// 200 characters, in Chromium on the real engine. The outline answer is the
// native one for those words, given at once, so the figure is the page's own
// share: the 40 ms pause is taken off. Reports p50 and p95; asserts nothing.
import { it } from 'vitest';
import { kv, nativeInvoke, openWithProject, pageSuite } from '../../frontend/tests/e2e/harness';
import { project } from '../../frontend/tests/e2e/fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const PAUSE_MS = 40;

const quantiles = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  const q = (p: number) => s[Math.min(s.length - 1, Math.floor(p * s.length))].toFixed(2);
  return `p50 ${q(0.5)} ms, p95 ${q(0.95)} ms (${s.length} runs)`;
};

it('keystroke to outlines on screen, 200 characters', async () => {
  const words = 'The quick brown fox jumps over the lazy dog. '.repeat(5).slice(0, 200);
  const answer = await nativeInvoke('text_outline', JSON.stringify({
    req: { text: words, family: 'DejaVu Sans', size: 96 }, layout: { type: 'straight' }, distort: { type: 'none' } }));
  if (!answer.ok) throw new Error(`native outline: ${answer.value}`);
  const page = await openWithProject(suite, project(4000, 1152, []), {
    viewport: { width: 1280, height: 900 },
    fake: { answers: { list_font_families: ['DejaVu Sans'], font_bytes: [], text_outline: answer.value } },
  });
  await kv(page, 'kv.setView({ scale: 0.25, tx: 10, ty: 10 })');
  await kv(page, "kv.store.setTool('text')");
  const box = (await page.locator('.pm-canvas-container').boundingBox())!;
  await page.mouse.click(box.x + 40, box.y + 200);
  await page.locator('textarea.pm-text-edit').waitFor();
  await page.keyboard.insertText(words.slice(0, 199));
  await page.waitForFunction(() => (window as never as { __kv: { editor: { objectSummaries(): unknown[] } } })
    .__kv.editor.objectSummaries().length === 1);
  await page.evaluate(() => {
    const w = window as unknown as { __kv: { editor: { changeCount: number } }; __times: number[] };
    const area = document.querySelector('textarea.pm-text-edit')!;
    w.__times = [];
    let t0: number | null = null;
    let c0 = 0;
    area.addEventListener('input', () => { t0 = performance.now(); c0 = w.__kv.editor.changeCount; });
    const watch = () => {
      if (t0 !== null && w.__kv.editor.changeCount !== c0) {
        w.__times.push(performance.now() - t0);
        t0 = null;
      }
      requestAnimationFrame(watch);
    };
    requestAnimationFrame(watch);
  });
  for (let i = 0; i < 40; i++) {
    await page.keyboard.press(i % 2 ? 'Backspace' : 'x');
    await page.waitForFunction((n) => (window as never as { __times: number[] }).__times.length > n, i);
  }
  const times = await page.evaluate(() => (window as never as { __times: number[] }).__times);
  // The parts: storing the outline in the engine, and the page's update and frame after it.
  const parts = await page.evaluate(async (d) => {
    const w = window as unknown as { __kv: { editor: { objectSummaries(): { id: number }[];
      textMeta(id: number): unknown; updateText(id: number, m: unknown, d: string): void; renderItems(): unknown };
      store: { refresh(): void } } };
    const ed = w.__kv.editor;
    const id = ed.objectSummaries()[0].id;
    const meta = ed.textMeta(id);
    const store: number[] = [];
    const frame: number[] = [];
    for (let i = 0; i < 20; i++) {
      let t = performance.now();
      ed.updateText(id, meta, d);
      store.push(performance.now() - t);
      t = performance.now();
      w.__kv.store.refresh();
      await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      frame.push(performance.now() - t);
    }
    return { store, frame };
  }, answer.value as string);
  console.log(`  of which updateText: ${quantiles(parts.store)}; page update and frame: ${quantiles(parts.frame)}`);
  console.log(`keystroke to outlines on screen, 200 characters (pause of ${PAUSE_MS} ms taken off): ${
    quantiles(times.map((t) => t - PAUSE_MS))}`);
});
