// Serves the built page from 127.0.0.1 and drives it in Chromium, with the
// shell's bridge replaced by the scripted fake.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import type { AddressInfo } from 'node:net';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { type Browser, type BrowserContext, type BrowserContextOptions, chromium, type Page } from 'playwright-core';
import { afterAll, beforeAll, inject } from 'vitest';
import { type FakeIpcConfig, installFakeIpc } from '../../src/bridge/fakeIpc';
import { packToolpath } from '../../src/bridge/packToolpath';
import { buildDist, chromiumOptions } from './pageBuild';
import { renderCounterScript } from './renders';

export { buildDist };

const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.webp': 'image/webp',
};

export function distDir(): string {
  return path.resolve(process.env.KV_FRONTEND_DIST_DIR ?? path.join(import.meta.dirname, '../../dist'));
}

export async function serveDist(dir = distDir()): Promise<{ url: string; close: () => Promise<void> }> {
  if (!fs.existsSync(path.join(dir, 'index.html'))) throw new Error(`no built page in ${dir} (run npm run build)`);
  const server = http.createServer((req, res) => {
    const urlPath = decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname);
    const file = path.join(dir, urlPath === '/' ? 'index.html' : urlPath);
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return { url: `http://127.0.0.1:${port}/`, close: () => new Promise((r) => server.close(() => r())) };
}

/** A browser of the caller's own, for contexts with settings of their own (scale, time zone). */
export function launch(): Promise<Browser> {
  return chromium.launch(chromiumOptions());
}

/**
 * What every test context asks of the page: reduced motion, so the mascot's
 * greeting does not play on every page a test opens. Headless Chromium
 * composites each frame of it in software, about a core for its nine
 * seconds, more than most tests take. The page's own default (full motion)
 * is kept by the tests that check its animations (`PageSetup.fullMotion`).
 */
export const PAGE_CONTEXT = { reducedMotion: 'reduce' } as const;

export interface PageSetup {
  fake?: FakeIpcConfig;
  /** Record every draw call of the canvases (see `installDrawRecorder`). */
  recordDraws?: boolean;
  /** Count the components React renders (see `renders.ts`). */
  countRenders?: boolean;
  viewport?: { width: number; height: number };
  deviceScaleFactor?: number;
  /** Local storage values by preference name (without the prefix). */
  prefs?: Record<string, string>;
  /** Hold the engine start until `releaseEngine(page)`. */
  holdEngine?: boolean;
  /** Environment of the native route's processes (for instance XDG_CONFIG_HOME). */
  nativeEnv?: Record<string, string>;
  /** The page as a user without a reduced-motion setting meets it (see `PAGE_CONTEXT`). */
  fullMotion?: boolean;
}

/** The build's kv-invoke, which runs one command through the real dispatcher. */
export function kvInvokePath(): string {
  return process.env.KV_INVOKE ?? path.resolve(import.meta.dirname, '../../../build/app/kv-invoke');
}

export type NativeAnswer = { ok: true; value: unknown; bytes?: boolean } | { ok: false; value: string };

/**
 * Runs one command natively: JSON answers parsed, raw-byte answers as a list
 * of byte values marked `bytes` (the fake bridge hands them on as a
 * Uint8Array), errors as their sentence.
 */
export function nativeInvoke(cmd: string, argsJson: string, env: Record<string, string> = {}): Promise<NativeAnswer> {
  return new Promise((resolve, reject) => {
    const child = spawn(kvInvokePath(), ['--tagged', cmd, '-'], { env: { ...process.env, ...env } });
    const out: Buffer[] = [];
    const err: Buffer[] = [];
    child.stdout.on('data', (b: Buffer) => out.push(b));
    child.stderr.on('data', (b: Buffer) => err.push(b));
    child.on('error', reject);
    child.on('close', (code) => {
      if (code !== 0) {
        resolve({ ok: false, value: Buffer.concat(err).toString('utf8').replace(/\n$/, '') });
        return;
      }
      const all = Buffer.concat(out);
      const nl = all.indexOf(10);
      const kind = all.subarray(0, nl).toString();
      const body = all.subarray(nl + 1);
      resolve(kind === 'bytes' ? { ok: true, value: [...body], bytes: true }
        : { ok: true, value: JSON.parse(body.toString('utf8')) });
    });
    child.stdin.end(argsJson);
  });
}

/** A test context in `browser`, with `PAGE_CONTEXT` under its own settings (scale, time zone). */
export function newContext(browser: Browser, options: BrowserContextOptions = {}): Promise<BrowserContext> {
  return browser.newContext({ ...PAGE_CONTEXT, ...options });
}

/**
 * A test file's own browser profile in a folder of its own: unlike an
 * incognito context it keeps the compiled engine and bundle in its code
 * cache, so each page after the first starts at a third of the processor
 * time. Every page still starts with empty local storage (see `openPage`).
 */
export async function profileContext(): Promise<{ context: BrowserContext; close: () => Promise<void> }> {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kv-profile-'));
  const context = await chromium.launchPersistentContext(dir, { ...chromiumOptions(), ...PAGE_CONTEXT });
  return {
    context,
    close: async () => {
      await context.close();
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

export interface PageSuite {
  readonly context: BrowserContext;
  /** A second browser, started on the first call, for contexts with settings of their own. */
  browser(): Promise<Browser>;
  readonly url: string;
  open(setup?: PageSetup): Promise<Page>;
}

/**
 * A test file's page set-up: the built page served (or a development build
 * made for the file and removed afterwards) and the file's browser profile.
 */
export function pageSuite(build?: { development?: boolean; mode?: 'e2e' }): PageSuite {
  let dir: string | undefined;
  let browser: Promise<Browser> | undefined;
  let profile: Awaited<ReturnType<typeof profileContext>> | undefined;
  let server: Awaited<ReturnType<typeof serveDist>> | undefined;
  // The set-up's e2e build is shared; any other build is the file's own.
  const shared = build?.mode === 'e2e' && !build.development ? inject('kvE2eDist') : undefined;
  beforeAll(async () => {
    if (shared) dir = shared;
    else if (build) dir = buildDist(build);
    server = await serveDist(dir);
    profile = await profileContext();
  });
  afterAll(async () => {
    await profile?.close();
    await (await browser)?.close();
    await server?.close();
    if (dir && dir !== shared) fs.rmSync(dir, { recursive: true, force: true });
  });
  return {
    get context() { return profile!.context; },
    browser: () => (browser ??= launch()),
    get url() { return server!.url; },
    open: (setup) => openPage(profile!.context, server!.url, setup),
  };
}

export async function openPage(context: BrowserContext, url: string, setup: PageSetup = {}): Promise<Page> {
  const page = await context.newPage();
  if (setup.fake?.native?.length) {
    await page.exposeBinding('__KV_NATIVE__', (_source, cmd: string, json: string) => nativeInvoke(cmd, json, setup.nativeEnv));
  }
  if (setup.viewport) await page.setViewportSize(setup.viewport);
  if (setup.fullMotion) await page.emulateMedia({ reducedMotion: 'no-preference' });
  if (setup.recordDraws) await page.addInitScript({ content: `(${installDrawRecorder.toString()})(window);` });
  if (setup.countRenders) await page.addInitScript({ content: renderCounterScript });
  await page.addInitScript({
    content: `(${installFakeIpc.toString()})(window, ${JSON.stringify(setup.fake ?? {})}, ${packToolpath.toString()});`,
  });
  await page.addInitScript((prefs) => {
    localStorage.clear();
    for (const [k, v] of Object.entries(prefs)) localStorage.setItem(`pelmorastix.${k}`, v);
  }, setup.prefs ?? {});
  if (setup.holdEngine) {
    await page.addInitScript(() => {
      const w = window as unknown as Record<string, unknown>;
      w.__KV_ENGINE_GATE__ = new Promise((resolve, reject) => {
        w.__KV_RELEASE_ENGINE__ = resolve;
        w.__KV_FAIL_ENGINE__ = reject;
      });
    });
  }
  await page.goto(url);
  return page;
}

/**
 * Waits until the page has drawn its next frame and then found itself with
 * nothing left to do: what a key or a click set off has run by then, so a
 * test can check that something did not happen.
 */
export function settled(page: Page): Promise<void> {
  return page.evaluate(() => new Promise<void>((resolve) => {
    // A picture of a very large drawing is painted a part a frame: settled once it is whole.
    const painting = () => !!(window as unknown as { __kv?: { painting: boolean } }).__kv?.painting;
    const rest = () => requestAnimationFrame(() => requestAnimationFrame(() => {
      if (painting()) rest();
      else requestIdleCallback(() => (painting() ? rest() : resolve()), { timeout: 5000 });
    }));
    rest();
  }));
}

/** How far two frames lie apart: the largest difference of one channel and how many channel values differ. */
export interface PixelsApart {
  worst: number;
  apart: number;
}

/**
 * The frame on the canvas against a full repaint of the same moment
 * (`__kv.redraw`), two animation frames from now; compared in the page (the
 * frames are megabytes).
 */
export async function shownAgainstFull(page: Page): Promise<PixelsApart> {
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  return page.evaluate(() => {
    const c = document.querySelector<HTMLCanvasElement>('.pm-canvas')!;
    const read = () => c.getContext('2d')!.getImageData(0, 0, c.width, c.height).data;
    const shown = read();
    (window as unknown as { __kv: { redraw(): void } }).__kv.redraw();
    const full = read();
    let worst = 0, apart = 0;
    for (let i = 0; i < full.length; i++) {
      const d = Math.abs(full[i] - shown[i]);
      if (d) apart += 1;
      if (d > worst) worst = d;
    }
    return { worst, apart };
  });
}

/** Keeps the canvas's pixels in the page under a name, or compares them with those kept. */
export function canvasPixels(page: Page, name: string, mode: 'keep' | 'compare'): Promise<PixelsApart> {
  return page.evaluate(([n, m]) => {
    const w = window as unknown as Record<string, Uint8ClampedArray>;
    const c = document.querySelector<HTMLCanvasElement>('.pm-canvas')!;
    const now = c.getContext('2d')!.getImageData(0, 0, c.width, c.height).data;
    if (m === 'keep') { w[`__px_${n}`] = now; return { worst: 0, apart: 0 }; }
    const was = w[`__px_${n}`];
    let worst = 0, apart = 0;
    for (let i = 0; i < now.length; i++) {
      const d = Math.abs(now[i] - was[i]);
      if (d) apart += 1;
      if (d > worst) worst = d;
    }
    return { worst, apart };
  }, [name, mode] as const);
}

export function releaseEngine(page: Page): Promise<void> {
  return page.evaluate(() => (window as unknown as { __KV_RELEASE_ENGINE__: () => void }).__KV_RELEASE_ENGINE__());
}

export function failEngine(page: Page, message: string): Promise<void> {
  return page.evaluate((m) => (window as unknown as { __KV_FAIL_ENGINE__: (e: Error) => void }).__KV_FAIL_ENGINE__(new Error(m)), message);
}

/** The fake bridge's log as the page holds it. */
export function fakeLog(page: Page) {
  return page.evaluate(() =>
    (window as unknown as { __KV_FAKE__: { log: { type: string; cmd: string; args?: Record<string, unknown>; value?: unknown }[] } })
      .__KV_FAKE__.log);
}

export function fakeCall(page: Page, method: 'releaseListens'): Promise<void> {
  return page.evaluate((m) => {
    (window as unknown as { __KV_FAKE__: Record<string, () => void> }).__KV_FAKE__[m]();
  }, method);
}

/** One recorded draw call: the operation, its arguments and the context's state at that moment. */
export interface DrawCall {
  op: string;
  args: unknown[];
  fill: string;
  stroke: string;
  width: number;
  cap: string;
  join: string;
  dash: number[];
  alpha: number;
  font: string;
  transform: number[];
}

/**
 * An init script that records the draw calls of every `.pm-canvas` and
 * `.pm-ruler` canvas, and of the rulers' kept scales (`-scale`). A frame starts at each clear of the whole backing
 * store; `window.__kvDraws[className]` holds the last frames of each canvas.
 */
export function installDrawRecorder(target: Record<string, unknown>): void {
  const store: Record<string, unknown[][]> = {};
  target.__kvDraws = store;
  const proto = CanvasRenderingContext2D.prototype as unknown as Record<string, (...a: unknown[]) => unknown>;
  const ops = ['fill', 'stroke', 'fillRect', 'strokeRect', 'clearRect', 'fillText', 'drawImage', 'moveTo', 'lineTo',
    'arc', 'rect', 'clip', 'setLineDash'];
  const plain = (a: unknown): unknown => (typeof a === 'number' || typeof a === 'string' || typeof a === 'boolean' ? a
    : Array.isArray(a) ? a.slice() : a && typeof (a as { constructor?: { name?: string } }).constructor?.name === 'string'
      ? (a as { constructor: { name: string } }).constructor.name : null);
  for (const op of ops) {
    const original = proto[op];
    proto[op] = function (this: CanvasRenderingContext2D, ...args: unknown[]) {
      const canvas = this.canvas as HTMLCanvasElement;
      const cls = typeof canvas?.className === 'string' ? canvas.className : '';
      const key = cls.split(' ').find((c) => c === 'pm-canvas' || c === 'pm-ruler-top' || c === 'pm-ruler-left' ||
        c === 'pm-ruler-top-scale' || c === 'pm-ruler-left-scale');
      if (key) {
        const frames = (store[key] ??= [[]]);
        if (op === 'clearRect' && args[0] === 0 && args[1] === 0 && args[2] === canvas.width && args[3] === canvas.height) {
          frames.push([]);
          if (frames.length > 4) frames.shift();
        }
        const m = this.getTransform();
        frames[frames.length - 1].push({
          op, args: args.map(plain), fill: String(this.fillStyle), stroke: String(this.strokeStyle), width: this.lineWidth,
          cap: this.lineCap, join: this.lineJoin, dash: this.getLineDash(), alpha: this.globalAlpha, font: this.font,
          transform: [m.a, m.b, m.c, m.d, m.e, m.f],
        });
      }
      return original.apply(this, args);
    };
  }
}

/** The last complete frame drawn on a canvas (`pm-canvas`, `pm-ruler-top`, `pm-ruler-left` or a ruler's `-scale`). */
export async function lastFrame(page: Page, canvas = 'pm-canvas'): Promise<DrawCall[]> {
  return page.evaluate((key) => {
    const frames = (window as unknown as { __kvDraws: Record<string, unknown[][]> }).__kvDraws[key] ?? [];
    return (frames[frames.length - 1] ?? []) as never;
  }, canvas);
}

/** Waits for the next frame after whatever the page is doing, then gives it. */
export async function nextFrame(page: Page, canvas = 'pm-canvas'): Promise<DrawCall[]> {
  await page.evaluate(() => (window as unknown as { __kv: { redraw(): void } }).__kv.redraw());
  return lastFrame(page, canvas);
}

/**
 * Opens a project file the way the shell hands files over at start: it takes
 * the place of the untouched untitled tab, so it is the only tab.
 */
export async function openWithProject(suite: PageSuite, text: string, setup: PageSetup = {}): Promise<Page> {
  const answers = { take_pending_open_files: ['/work/fixture.kv'], read_text_file: text, ...(setup.fake?.answers ?? {}) };
  const page = await suite.open({
    ...setup,
    prefs: { tourAutoStart: 'false', ...(setup.prefs ?? {}) },
    fake: { ...setup.fake, answers },
  });
  const name = (answers.take_pending_open_files as string[])[0].split('/').pop();
  await page.waitForFunction((n) => {
    const tabs = document.querySelectorAll('.pm-project-tab-name');
    return tabs.length === 1 && tabs[0].textContent === n;
  }, name);
  await page.waitForFunction(() => (window as unknown as { __kv?: unknown }).__kv !== undefined);
  return page;
}

/** Reads a value from the page's `window.__kv` (the e2e build's view of the store and canvas). */
export function kv<T>(page: Page, read: string): Promise<T> {
  return page.evaluate((expr) => {
    const kvHandle = (window as unknown as { __kv: unknown }).__kv;
    return new Function('kv', `return (${expr});`)(kvHandle) as T;
  }, read);
}

type FakeControl = { setAnswer(c: string, v: unknown): void };

/** Sets the fake bridge's answer to one command from now on. */
export function fakeAnswer(page: Page, cmd: string, value: unknown): Promise<void> {
  return page.evaluate(([c, v]) => (window as unknown as { __KV_FAKE__: FakeControl }).__KV_FAKE__.setAnswer(c as string, v),
    [cmd, value]);
}

/** The arguments of every call of one command so far, oldest first. */
export async function fakeCalls(page: Page, cmd: string): Promise<Record<string, unknown>[]> {
  return (await fakeLog(page)).filter((e) => e.type === 'call' && e.cmd === cmd).map((e) => e.args ?? {});
}

/** Chooses an entry of the File menu with the mouse: each label but the last is hovered, the last clicked. */
export async function chooseFromFileMenu(page: Page, ...path: string[]): Promise<void> {
  await page.getByRole('button', { name: 'File', exact: true }).click();
  for (let i = 0; i < path.length; i++) {
    const item = page.locator('.pm-menu-item').filter({ has: page.locator('.pm-menu-label').getByText(path[i], { exact: true }) });
    if (i < path.length - 1) await item.hover();
    else await item.click();
  }
}

/** The page point over the artboard point (x, y), through the canvas's live view. */
export async function artboardPoint(page: Page, x: number, y: number): Promise<[number, number]> {
  const [v, box] = await Promise.all([kv<{ scale: number; tx: number; ty: number }>(page, 'kv.view'),
    page.locator('.pm-canvas-container').boundingBox().then((b) => b!)]);
  return [box.x + x * v.scale + v.tx, box.y + y * v.scale + v.ty];
}
