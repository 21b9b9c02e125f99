// The autosave tick over three dirty tabs of about 12 MB each (one embedded
// image apiece) and the data URL of a 10 MB image, in Chromium on the built
// page and the real engine: every tab changed, one changed, none changed.
// Reports wall times, the page's main-thread time (the browser's own count of
// task time), the longest main-thread task (Chromium's long tasks, which it
// reports from 50 ms) and the longest gap between two turns of a heartbeat
// posted through a message channel during the tick (which sees shorter
// stalls too); asserts nothing. Runs on a page built before the texts were
// staged in slices as well (it then uses the snapshot preparer).
import type { Page } from 'playwright-core';
import { it } from 'vitest';
import { kv, pageSuite } from '../../frontend/tests/e2e/harness';
import { makeNoisePng } from './noisePng';

const suite = pageSuite({ mode: 'e2e' });

const quantiles = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  const q = (p: number) => s[Math.min(s.length - 1, Math.floor(p * s.length))].toFixed(1);
  return `p50 ${q(0.5)} ms, p95 ${q(0.95)} ms, max ${s[s.length - 1].toFixed(1)} ms (${s.length} runs)`;
};

async function open(): Promise<Page> {
  const page = await suite.open({ viewport: { width: 1280, height: 860 },
    prefs: { tourAutoStart: 'false', quibboHidden: 'true', autosaveEnabled: 'false' } });
  await page.waitForFunction(() => (window as unknown as { __kv?: unknown }).__kv !== undefined);
  // Long tasks (over 50 ms) as Chromium measures them, kept for the figures.
  await page.evaluate(() => {
    const w = window as unknown as { __longTasks: number[] };
    w.__longTasks = [];
    new PerformanceObserver((list) => { for (const e of list.getEntries()) w.__longTasks.push(e.duration); })
      .observe({ type: 'longtask', buffered: false });
  });
  return page;
}

const takeLongTasks = (page: Page) => page.evaluate(() => {
  const w = window as unknown as { __longTasks: number[] };
  const out = w.__longTasks;
  w.__longTasks = [];
  return out;
});

it('data URL of a 10 MB image', async () => {
  const page = await open();
  const size = await makeNoisePng(page, 10_000_000);
  await takeLongTasks(page);
  const times = await page.evaluate(() => {
    const w = window as unknown as { __png: Uint8Array; __kv: { files: { dataUrl(b: Uint8Array, ext: string): string } } };
    const out: number[] = [];
    let length = 0;
    for (let i = 0; i < 12; i++) {
      const t = performance.now();
      length += w.__kv.files.dataUrl(w.__png, 'png').length;
      out.push(performance.now() - t);
    }
    return length > 0 ? out : [];
  });
  // For comparison: the browser's own encoder alone, where it has one.
  const native = await page.evaluate(() => {
    const png = (window as unknown as { __png: Uint8Array & { toBase64?: () => string } }).__png;
    if (typeof png.toBase64 !== 'function') return [];
    const out: number[] = [];
    for (let i = 0; i < 12; i++) {
      const t = performance.now();
      png.toBase64();
      out.push(performance.now() - t);
    }
    return out;
  });
  console.log(`data URL of a ${(size / 1e6).toFixed(1)} MB PNG: ${quantiles(times)} (goal 300 ms)`);
  if (native.length) console.log(`  Uint8Array.toBase64 alone: ${quantiles(native)}`);
  await page.close();
});

it('autosave tick with three dirty 12 MB tabs', async () => {
  const page = await open();
  // A 9 MB PNG is a data URL of 12 MB, which is most of the tab's project text.
  await makeNoisePng(page, 9_000_000);
  const docSizes = await kv<number[]>(page, `(() => {
    const url = kv.files.dataUrl(window.__png, 'png');
    for (let i = 0; i < 3; i++) {
      kv.store.newProject(1152, 1152, 'in');
      kv.editor.addImage(100 + i, 100, 600, 600, url, { kind: 'image', source: 'noise.png', hash: null });
      kv.store.bump();
    }
    return kv.state.projects.filter((p) => p.dirty).map((p) => p.editor.toJson().length);
  })()`);
  // The snapshot goes out as the desktop shell's bridge sends it: the arguments'
  // JSON with texts and bytes named by number, each Blob read and every part
  // copied into one body buffer, answered in a later task. The page tests'
  // bridge would also keep a copy of each call, which is not the product's cost.
  await page.evaluate(() => {
    const w = window as unknown as { __KV_IPC__: { invoke(c: string, a: unknown): Promise<unknown> }; __sent: number };
    const fake = w.__KV_IPC__;
    w.__sent = 0;
    w.__KV_IPC__ = { ...fake, invoke: async (cmd, args) => {
      if (cmd !== 'write_recovery' && cmd !== 'stage_recovery_text') return fake.invoke(cmd, args);
      const blobs: (Blob | Uint8Array)[] = [];
      const text = JSON.stringify(args, (_k, v) => {
        if (v instanceof Blob || v instanceof Uint8Array) return { $bytes: blobs.push(v) - 1 };
        if (typeof v === 'string' && v.length >= 1 << 16) return { $text: blobs.push(new TextEncoder().encode(v)) - 1 };
        return v;
      });
      const parts = await Promise.all(blobs.map(async (b) => (b instanceof Blob ? new Uint8Array(await b.arrayBuffer()) : b)));
      parts.unshift(new TextEncoder().encode(text));
      const body = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
      let at = 0;
      for (const p of parts) { body.set(p, at); at += p.length; }
      w.__sent += body.length;
      // The answer comes back from the other process in a later task, as a fetch's does.
      await new Promise((r) => setTimeout(r, 0));
      return null;
    } };
  });
  await page.waitForTimeout(500);
  await takeLongTasks(page);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const taskMs = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics') as { metrics: { name: string; value: number }[] };
    return (metrics.find((m) => m.name === 'TaskDuration')?.value ?? 0) * 1000;
  };
  // One autosave for all ticks, as the layout keeps one: what it sent last counts.
  await page.evaluate(() => {
    type Deps = { now(): number; state(): unknown; write(e: unknown): Promise<unknown>; written(at: number): void;
      prepare?: unknown; stage?: unknown };
    const w = window as unknown as { __autosave: unknown; __kv: { state: Record<string, unknown>;
      store: { setLastAutosaveAt(ms: number): void };
      files: { Autosave: new (d: Deps) => unknown; writeRecovery(e: unknown): Promise<unknown>;
        stageRecoveryText?: unknown; snapshotPreparer?: () => unknown } } };
    const files = w.__kv.files;
    let clock = 0;
    // Each tick meets an interval already passed, as the timer would after the chosen minutes.
    w.__autosave = new w.__kv.files.Autosave({
      now: () => (clock += 3_600_000),
      state: () => ({ ...w.__kv.state, autosaveEnabled: true, showStart: false }),
      write: files.writeRecovery,
      written: (at) => w.__kv.store.setLastAutosaveAt(at),
      ...(files.stageRecoveryText ? { stage: files.stageRecoveryText } : { prepare: files.snapshotPreparer?.() }),
    });
  });
  const measure = async (changed: 'every' | 'active' | 'none') => {
    const runs: { tick: number; settled: number; longest: number; main: number; gap: number }[] = [];
    for (let i = 0; i < 8; i++) {
      // The work since the last tick: a small edit in every dirty tab, in the active one only, or none.
      await page.evaluate((which) => {
        type P = { dirty: boolean; editor: { addRect(x: number, y: number, w: number, h: number): number } };
        const s = (window as unknown as { __kv: { state: { projects: P[]; activeProject: number } } }).__kv.state;
        if (which === 'none') return;
        s.projects.forEach((p, i) => { if (p.dirty && (which === 'every' || i === s.activeProject)) p.editor.addRect(i, i, 1, 1); });
      }, changed);
      const before = await taskMs();
      const [tick, settled, gap] = await page.evaluate(async () => {
        const w = window as unknown as { __autosave: { tick(): Promise<void> } };
        // A heartbeat: each turn posts the next; the longest time between two
        // turns is the longest the main thread was held.
        const channel = new MessageChannel();
        let beating = true;
        let last = performance.now();
        let gap = 0;
        channel.port1.onmessage = () => {
          const now = performance.now();
          gap = Math.max(gap, now - last);
          last = now;
          if (beating) channel.port2.postMessage(0);
        };
        channel.port2.postMessage(0);
        await new Promise((r) => setTimeout(r, 0));
        const t = performance.now();
        await w.__autosave.tick();
        const tick = performance.now() - t;
        // The store's update drawn: the next frame after the tick.
        await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
        beating = false;
        channel.port1.close();
        return [tick, performance.now() - t, gap];
      });
      const main = (await taskMs()) - before;
      await page.waitForTimeout(100);
      const long = await takeLongTasks(page);
      runs.push({ tick, settled, longest: Math.max(0, ...long), main, gap });
    }
    return runs;
  };
  const report = (what: string, runs: { tick: number; settled: number; longest: number; main: number; gap: number }[], goal: string) => {
    console.log(`autosave tick, ${what}: ${quantiles(runs.map((r) => r.tick))}`);
    console.log(`  the page's main thread busy during it: ${quantiles(runs.map((r) => r.main))} (goal ${goal})`);
    console.log(`  until the next frame: ${quantiles(runs.map((r) => r.settled))}`);
    console.log(`  longest main-thread task per tick (long tasks, from 50 ms): ${quantiles(runs.map((r) => r.longest))}`);
    console.log(`  longest heartbeat gap per tick: ${quantiles(runs.map((r) => r.gap))} (goal 50 ms)`);
  };
  console.log(`three dirty tabs of ${docSizes.map((n) => (n / 1e6).toFixed(1)).join(', ')} MB`);
  report('all three changed since the last tick', await measure('every'), '300 ms');
  report('only the active tab changed', await measure('active'), '300 ms');
  report('nothing changed', await measure('none'), '5 ms');
  const sent = await page.evaluate(() => (window as unknown as { __sent: number }).__sent);
  console.log(`  (${(sent / 1e6).toFixed(0)} MB of snapshot bodies sent over all ticks)`);
  await page.close();
});
