// Hostile files opened on the page in Chromium on the real engine, beside a
// tab with work in it: for each file, File → Open… as a user chooses it, the
// outcome (a tab, or the sentence the page shows), the processor time the
// browser used until the answer and until the page is idle again (every
// process of it: the page, its import worker, its raster threads), the main
// thread's long tasks from the choice until then, and whether the first
// tab still edits and saves afterwards (a rectangle added, its project text
// read back with the rectangle).
//
//   KV_BENCH_HOSTILE=../shared/hostile-inputs/round-2 \
//     npx vitest run -c vitest.bench.config.ts ../bench/frontend/hostile_page_chromium.ts
//
// KV_BENCH_HOSTILE names a folder (every SVG, DXF, EPS, PS, AI, PDF and
// project file in it) or a comma-separated list of files. KV_BENCH_PROFILE=DIR
// writes a CPU profile of each open to DIR (as Chromium's DevTools reads
// them). Asserts nothing.
import fs from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { it } from 'vitest';
import { chooseFromFileMenu, fakeAnswer, kv, openWithProject, pageSuite } from '../../frontend/tests/e2e/harness';
import { WORK_TAB as WORK } from '../../frontend/tests/e2e/fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });

/**
 * Processor seconds used so far by the processes this one started (the
 * browser with its page, import worker and raster threads), from /proc.
 */
function browserSeconds(): number {
  const tick = 100;
  const children = new Map<number, number[]>();
  const used = new Map<number, number>();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat: string;
    try {
      stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
    } catch {
      continue;
    }
    const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    const pid = Number(name), ppid = Number(f[1]);
    used.set(pid, (Number(f[11]) + Number(f[12])) / tick);
    children.set(ppid, [...(children.get(ppid) ?? []), pid]);
  }
  let total = 0;
  const walk = (pid: number) => {
    for (const c of children.get(pid) ?? []) {
      total += used.get(c) ?? 0;
      walk(c);
    }
  };
  walk(process.pid);
  return total;
}
const PROFILE_DIR = process.env.KV_BENCH_PROFILE;
const OPENED = /\.(svg|dxf|eps|ps|ai|pdf|kv)$/i;

function files(): string[] {
  const given = process.env.KV_BENCH_HOSTILE ?? path.join(import.meta.dirname, '../../../shared/hostile-inputs/round-2');
  if (fs.existsSync(given) && fs.statSync(given).isDirectory()) {
    return fs.readdirSync(given).filter((f) => OPENED.test(f)).sort().map((f) => path.join(given, f));
  }
  return given.split(',').filter(Boolean);
}

const INSTALL = () => {
  const w = window as unknown as Record<string, unknown>;
  const long: number[] = [];
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) long.push(e.duration);
  }).observe({ entryTypes: ['longtask'] });
  w.__long = long;
  w.__idle = () => new Promise<void>((resolve) => {
    setTimeout(() => requestIdleCallback(() => resolve(), { timeout: 60_000 }), 500);
  });
};

/**
 * The page's answer to the open, once its progress dialog has gone: a second
 * tab, or the sentences of the dialog or error line it shows.
 */
async function outcome(page: Page): Promise<string> {
  const handle = await page.waitForFunction(() => {
    const texts = Array.from(document.querySelectorAll('.pm-dialog-text, [role="alertdialog"], .pm-error-line'))
      .map((e) => e.textContent?.trim() ?? '').filter(Boolean);
    if (texts.some((t) => t.endsWith('…'))) return false;
    if (texts.length) return `sentence: ${texts.join(' ').slice(0, 160)}`;
    if (document.querySelectorAll('.pm-project-tab').length > 1) return 'opened in a tab';
    return false;
  }, undefined, { timeout: 180_000, polling: 100 });
  return (await handle.jsonValue()) as string;
}

it('hostile files opened beside a tab with work in it', async () => {
  const rows: string[] = [];
  for (const file of files()) {
    const page = await openWithProject(suite, WORK, { viewport: { width: 1280, height: 860 } });
    await page.evaluate(INSTALL);
    const bytes = fs.readFileSync(file);
    await fakeAnswer(page, 'plugin:dialog|open', `/w/${path.basename(file)}`);
    await fakeAnswer(page, 'read_text_file', bytes.toString('latin1'));
    await fakeAnswer(page, 'read_binary_file', Array.from(bytes));
    const cdp = PROFILE_DIR ? await page.context().newCDPSession(page) : undefined;
    if (cdp) {
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.start');
    }
    const cpu0 = browserSeconds();
    const start = Date.now();
    await chooseFromFileMenu(page, 'Open…');
    let what: string;
    try {
      what = await outcome(page);
    } catch {
      what = 'no answer in 180 s';
    }
    const answered = Date.now() - start;
    const cpuAnswered = browserSeconds() - cpu0;
    await page.evaluate(() => (window as unknown as { __idle(): Promise<void> }).__idle());
    const cpuIdle = browserSeconds() - cpu0;
    if (cdp && PROFILE_DIR) {
      const { profile } = await cdp.send('Profiler.stop');
      fs.mkdirSync(PROFILE_DIR, { recursive: true });
      fs.writeFileSync(path.join(PROFILE_DIR, `${path.basename(file)}.cpuprofile`), JSON.stringify(profile));
    }
    // A note of an import cut short comes once the tab is there.
    const note = await page.evaluate(() => Array.from(document.querySelectorAll('.pm-dialog-text'))
      .map((e) => e.textContent?.trim() ?? '').filter(Boolean).join(' '));
    if (what === 'opened in a tab' && note) what = `opened in a tab, with the note: ${note.slice(0, 120)}`;
    const long = await page.evaluate(() => (window as unknown as { __long: number[] }).__long.slice());
    // Close any sentence, then edit and save the first tab.
    await page.keyboard.press('Escape');
    await page.locator('.pm-project-tab').first().click();
    const saves = await kv<string>(page, `(() => {
      try {
        kv.editor.addRect(50, 50, 20, 20);
        const text = kv.editor.toJson();
        return text.includes('"Work"') ? 'edits and saves' : 'saved without its work';
      } catch (e) { return 'fails: ' + String(e).slice(0, 80); }
    })()`).catch((e: unknown) => `fails: ${String(e).slice(0, 80)}`);
    const worst = long.length ? Math.max(...long) : 0;
    const total = long.reduce((a, b) => a + b, 0);
    rows.push(`${path.basename(file).padEnd(40)} ${String(answered).padStart(6)} ms  cpu ${cpuAnswered.toFixed(1).padStart(5)} s`
      + ` (${cpuIdle.toFixed(1).padStart(5)} s to idle)  longest task ${worst.toFixed(0).padStart(5)} ms`
      + `, ${long.length} long (${total.toFixed(0)} ms)  ${saves.padEnd(16)} ${what}`);
    console.log(rows[rows.length - 1]);
    await page.close();
  }
  console.log(`\nfile                                     answer     browser processor time       main thread            first tab        outcome\n${rows.join('\n')}`);
});
