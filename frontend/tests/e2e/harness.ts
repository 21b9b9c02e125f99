// Serves the built page from 127.0.0.1 and drives it in Chromium, with the
// shell's bridge replaced by the scripted fake.
import fs from 'node:fs';
import http from 'node:http';
import type { AddressInfo } from 'node:net';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import os from 'node:os';
import { type Browser, type BrowserContext, chromium, type Page } from 'playwright-core';
import { afterAll, beforeAll } from 'vitest';
import { type FakeIpcConfig, installFakeIpc } from '../../src/bridge/fakeIpc';

const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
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

export function launch(): Promise<Browser> {
  return chromium.launch({
    executablePath: process.env.KV_CHROMIUM ?? '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

export interface PageSetup {
  fake?: FakeIpcConfig;
  /** Local storage values by preference name (without the prefix). */
  prefs?: Record<string, string>;
  /** Hold the engine start until `releaseEngine(page)`. */
  holdEngine?: boolean;
}

/** One context per test file: new pages in it open much faster than new contexts. */
export function newContext(browser: Browser): Promise<BrowserContext> {
  return browser.newContext();
}

export interface PageSuite {
  readonly context: BrowserContext;
  readonly url: string;
  open(setup?: PageSetup): Promise<Page>;
}

/**
 * A test file's page set-up: the built page served (or a development build
 * made for the file and removed afterwards), one browser and one context.
 */
export function pageSuite(build?: { development: boolean }): PageSuite {
  let dir: string | undefined;
  let browser: Browser | undefined;
  let context: BrowserContext | undefined;
  let server: Awaited<ReturnType<typeof serveDist>> | undefined;
  beforeAll(async () => {
    if (build) dir = buildDist(build);
    server = await serveDist(dir);
    browser = await launch();
    context = await newContext(browser);
  });
  afterAll(async () => {
    await browser?.close();
    await server?.close();
    if (dir) fs.rmSync(dir, { recursive: true, force: true });
  });
  return {
    get context() { return context!; },
    get url() { return server!.url; },
    open: (setup) => openPage(context!, server!.url, setup),
  };
}

export async function openPage(context: BrowserContext, url: string, setup: PageSetup = {}): Promise<Page> {
  const page = await context.newPage();
  await page.addInitScript({
    content: `(${installFakeIpc.toString()})(window, ${JSON.stringify(setup.fake ?? {})});`,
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

/**
 * A build of the page in a temporary folder: `development` has React's
 * double effects on; `wasmDir` builds against an engine module in that folder.
 */
export function buildDist(options: { development?: boolean; wasmDir?: string } = {}): string {
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'kv-dist-'));
  const root = path.join(import.meta.dirname, '../..');
  const env: Record<string, string | undefined> = { ...process.env, KV_WASM_MODULE_DIR: options.wasmDir };
  if (options.development) env.NODE_ENV = 'development';
  else delete env.NODE_ENV;
  const mode = options.development ? ['--mode', 'development'] : [];
  const run = spawnSync(path.join(root, 'node_modules/.bin/vite'),
    ['build', ...mode, '--outDir', out, '--emptyOutDir', '--logLevel', 'error'],
    { cwd: root, env, encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`page build failed: ${run.stderr}`);
  return out;
}
