// Typing in place in a text of 200 characters, in Chromium on the real
// engine, with the native outlines of those words held and handed over by
// the benchmark: the outline answer to its frame on the canvas (pixels read
// back), beside a floor in the same run (the answer's path filled over a
// kept bitmap of the scene on a bare canvas of the same size, in a frame of
// its own), and the keystroke to the text box's frame. Reports p50 and p95;
// asserts nothing.
import type { Page } from 'playwright-core';
import { it } from 'vitest';
import { kv, nativeInvoke, openWithProject, pageSuite } from '../../frontend/tests/e2e/harness';
import { project } from '../../frontend/tests/e2e/fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const ROUNDS = 40;

const quantiles = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  const q = (p: number) => s[Math.min(s.length - 1, Math.floor(p * s.length))].toFixed(2);
  return `p50 ${q(0.5)} ms, p95 ${q(0.95)} ms (${s.length} runs)`;
};
const p50 = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function outline(text: string): Promise<string> {
  const answer = await nativeInvoke('text_outline', JSON.stringify({
    req: { text, family: 'DejaVu Sans', size: 96 }, layout: { type: 'straight' }, distort: { type: 'none' } }));
  if (!answer.ok) throw new Error(`native outline: ${answer.value}`);
  return answer.value as string;
}

type Held = { id: number; cmd: string };
type Fake = { pending(): Held[]; settle(id: number, ok: boolean, v: unknown): boolean };

/** Waits for the outline request the typing sent and answers every held one with `d`, newest last. */
async function answerOutline(page: Page, d: string): Promise<void> {
  await page.waitForFunction(() => (window as never as { __KV_FAKE__: Fake }).__KV_FAKE__.pending()
    .some((p) => p.cmd === 'text_outline'));
  await page.evaluate((path) => {
    const fake = (window as never as { __KV_FAKE__: Fake }).__KV_FAKE__;
    for (const p of fake.pending()) if (p.cmd === 'text_outline') fake.settle(p.id, true, path);
  }, d);
}

it('typing in a 200-character text: outline answer to its frame, and keystroke to the text box', async () => {
  const words = 'The quick brown fox jumps over the lazy dog. '.repeat(5).slice(0, 200);
  const long = await outline(words);
  const short = await outline(words.slice(0, 199));
  const page = await openWithProject(suite, project(4000, 1152, []), {
    viewport: { width: 1280, height: 900 },
    fake: { hold: ['text_outline'], answers: { list_font_families: ['DejaVu Sans'], font_bytes: [] } },
  });
  await kv(page, 'kv.setView({ scale: 0.25, tx: 10, ty: 10 })');
  await kv(page, "kv.store.setTool('text')");
  const box = (await page.locator('.pm-canvas-container').boundingBox())!;
  await page.mouse.click(box.x + 40, box.y + 200);
  await page.locator('textarea.pm-text-edit').waitFor();
  await page.keyboard.insertText(words.slice(0, 199));
  await answerOutline(page, short);
  await page.waitForFunction(() => (window as never as { __kv: { editor: { objectSummaries(): unknown[] } } })
    .__kv.editor.objectSummaries().length === 1);
  // Each keystroke's frame: from its input event to the end of the frame that shows it; and its own
  // work, from the input event to the end of the editor's update (React commits a typed change in a
  // microtask of the event, its layout effects and whatever layout they force included).
  await page.evaluate(() => {
    const w = window as unknown as { __keys: number[]; __work: number[]; __t: number };
    w.__keys = [];
    w.__work = [];
    window.addEventListener('input', () => {
      const t = (w.__t = performance.now());
      requestAnimationFrame(() => setTimeout(() => w.__keys.push(performance.now() - t), 0));
    }, true);
    window.addEventListener('input', () => {
      queueMicrotask(() => queueMicrotask(() => w.__work.push(performance.now() - w.__t)));
    });
  });
  // The floor's kept bitmap: the scene as the canvas shows it now.
  await page.evaluate(() => {
    const w = window as unknown as { __kept: HTMLCanvasElement; __bare: HTMLCanvasElement };
    const shown = document.querySelector<HTMLCanvasElement>('canvas.pm-canvas')!;
    w.__kept = document.createElement('canvas');
    w.__kept.width = shown.width;
    w.__kept.height = shown.height;
    w.__kept.getContext('2d')!.drawImage(shown, 0, 0);
    w.__bare = document.createElement('canvas');
    w.__bare.width = shown.width;
    w.__bare.height = shown.height;
    Object.assign(w.__bare.style, { position: 'fixed', left: '0', top: '0', width: `${shown.clientWidth}px`,
      pointerEvents: 'none', opacity: '0.01' });
    document.body.append(w.__bare);
  });

  const cdp = process.env.KV_PROFILE ? await page.context().newCDPSession(page) : null;
  if (cdp) { await cdp.send('Profiler.enable'); await cdp.send('Profiler.start'); }
  const answered: number[] = [];
  const floor: number[] = [];
  for (let i = 0; i < ROUNDS; i++) {
    await page.keyboard.press(i % 2 ? 'Backspace' : 'x');
    const d = i % 2 ? short : long;
    await page.waitForFunction(() => (window as never as { __KV_FAKE__: Fake }).__KV_FAKE__.pending()
      .some((p) => p.cmd === 'text_outline'));
    answered.push(await page.evaluate(async (path) => {
      const w = window as unknown as { __KV_FAKE__: Fake; __kv: { frames: number } };
      const canvas = document.querySelector<HTMLCanvasElement>('canvas.pm-canvas')!;
      const before = w.__kv.frames;
      const t = performance.now();
      for (const p of w.__KV_FAKE__.pending()) if (p.cmd === 'text_outline') w.__KV_FAKE__.settle(p.id, true, path);
      // The end of the frame that painted the answer, then its pixels.
      do await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      while (w.__kv.frames === before);
      canvas.getContext('2d')!.getImageData(0, 0, 1, 1);
      return performance.now() - t;
    }, d));
    floor.push(await page.evaluate(async (path) => {
      const w = window as unknown as { __kept: HTMLCanvasElement; __bare: HTMLCanvasElement;
        __kv: { editor: { objectSummaries(): { id: number }[]; objectTransform(id: number): Float64Array };
          view: { scale: number; tx: number; ty: number } } };
      const id = w.__kv.editor.objectSummaries()[0].id;
      const m = w.__kv.editor.objectTransform(id);
      const { scale, tx, ty } = w.__kv.view;
      const r = devicePixelRatio;
      const ctx = w.__bare.getContext('2d')!;
      const t = performance.now();
      await new Promise<void>((done) => requestAnimationFrame(() => {
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.drawImage(w.__kept, 0, 0);
        ctx.setTransform(r * scale * m[0], r * scale * m[1], r * scale * m[2], r * scale * m[3],
          r * (scale * m[4] + tx), r * (scale * m[5] + ty));
        ctx.fillStyle = '#000000';
        ctx.fill(new Path2D(path));
        setTimeout(done, 0);
      }));
      ctx.getImageData(0, 0, 1, 1);
      return performance.now() - t;
    }, d));
  }
  if (cdp) await printProfile(cdp);
  const [keys, work] = await page.evaluate(() => [(window as never as { __keys: number[] }).__keys,
    (window as never as { __work: number[] }).__work]);
  console.log(`typing in a 200-character text, outline answer to its frame (pixels read back): ${quantiles(answered)}; ` +
    `floor, its path filled over a kept bitmap: ${quantiles(floor)}; ratio ${(p50(answered) / p50(floor)).toFixed(2)}`);
  console.log(`  keystroke to the text box's frame: ${quantiles(keys)}; its own work before that frame: ${quantiles(work)}`);
  await page.close();
});

interface Profile {
  nodes: { id: number; callFrame: { functionName: string; url: string; lineNumber: number } }[];
  samples: number[];
  timeDeltas: number[];
}

/** The functions with the most self time over the rounds. */
async function printProfile(cdp: { send(m: string): Promise<unknown> }): Promise<void> {
  const { profile } = (await cdp.send('Profiler.stop')) as { profile: Profile };
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const self = new Map<string, number>();
  profile.samples.forEach((id, i) => {
    const { functionName, url, lineNumber } = byId.get(id)!.callFrame;
    const k = `${functionName || '(anon)'} ${url.split('/').pop()}:${lineNumber}`;
    self.set(k, (self.get(k) ?? 0) + profile.timeDeltas[i] / 1000);
  });
  for (const [k, ms] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 20)) console.log(`${ms.toFixed(1).padStart(8)} ${k}`);
}
