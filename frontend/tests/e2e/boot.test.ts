import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { failEngine, fakeLog, pageSuite, releaseEngine, settled } from './harness';

const suite = pageSuite();

const CLOSE_EVENT = 'app-close-requested';

describe('boot', () => {
  it('shows only the loading screen until the engine is ready, then one untitled tab', async () => {
    const page = await suite.open({ holdEngine: true });
    await page.waitForSelector('.pm-loading');
    expect(await page.locator('#root > *').count()).toBe(1);
    expect(await page.locator('.pm-loading').textContent()).toBe('Loading Korvantile…');
    expect(await page.locator('.pm-app').count()).toBe(0);

    await releaseEngine(page);
    await page.waitForSelector('.pm-project-tab');
    expect(await page.locator('.pm-loading').count()).toBe(0);
    expect(await page.locator('.pm-project-tab').allTextContents()).toEqual(['Untitled 1']);
    for (const region of ['.pm-toolbar', '.pm-rail', '.pm-palette', '.pm-canvas-area', '.pm-project-tabs',
      '.pm-ruler-top', '.pm-ruler-left', '.pm-canvas', '.pm-sheet-tabs', '.pm-sidebar', '.pm-inspector', '.pm-objects']) {
      expect(await page.locator(region).count(), region).toBe(1);
    }
    await page.waitForSelector('.pm-start');
    await page.close();
  });

  it('passes the chosen commands to the real dispatcher: JSON, byte and error answers', async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kv-route-'));
    fs.writeFileSync(path.join(dir, 'in.bin'), Buffer.from([0, 1, 255]));
    const page = await suite.open({ fake: { native: ['read_binary_file', 'send_wifi'] }, nativeEnv: { XDG_CONFIG_HOME: dir } });
    await page.waitForSelector('.pm-project-tab');
    const got = await page.evaluate(async (file) => {
      const ipc = (window as unknown as { __KV_IPC__: { invoke(c: string, a: unknown): Promise<unknown> } }).__KV_IPC__;
      const answer = await ipc.invoke('read_binary_file', { path: file });
      const bytes = answer instanceof Uint8Array ? Array.from(answer) : `not a Uint8Array: ${JSON.stringify(answer)}`;
      const error = await ipc.invoke('send_wifi', {}).then(() => 'answered', (e: unknown) => String(e));
      const version = await ipc.invoke('app_version', {});
      return { bytes, error, version };
    }, path.join(dir, 'in.bin'));
    expect(got).toEqual({ bytes: [0, 1, 255], error: 'command send_wifi missing required key bytes', version: '1.2.9' });
    await page.close();
    fs.rmSync(dir, { recursive: true, force: true });
  });

  it('bytes of every value, and of lengths 0, 1 and 20 MB, round-trip as bytes', async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kv-bytes-'));
    const page = await suite.open({ fake: { native: ['write_binary_file', 'read_binary_file'] }, nativeEnv: { XDG_CONFIG_HOME: dir } });
    await page.waitForSelector('.pm-project-tab');
    const got = await page.evaluate(async (folder) => {
      const w = window as unknown as { __KV_IPC__: { invoke(c: string, a: unknown): Promise<unknown> };
        __KV_FAKE__: { calls(cmd: string): { args?: Record<string, unknown> }[] } };
      const same = (a: unknown, b: Uint8Array) => {
        if (!(a instanceof Uint8Array) || a.length !== b.length) return false;
        for (let i = 0; i < b.length; i++) if (a[i] !== b[i]) return false;
        return true;
      };
      const cases: [string, Uint8Array][] = [['every', Uint8Array.from({ length: 256 }, (_, i) => i)], ['empty', new Uint8Array(0)],
        ['one', Uint8Array.of(255)]];
      const out: Record<string, boolean> = {};
      // Through the real dispatcher and back.
      for (const [name, bytes] of cases) {
        const file = `${folder}/${name}.bin`;
        await w.__KV_IPC__.invoke('write_binary_file', { path: file, bytes });
        out[name] = same(await w.__KV_IPC__.invoke('read_binary_file', { path: file }), bytes);
      }
      // 20 MB as the bridge takes it from the caller: the very bytes, as a byte array.
      const big = new Uint8Array(20 << 20);
      for (let i = 0; i < big.length; i++) big[i] = (i * 7 + (i >> 8)) & 255;
      await w.__KV_IPC__.invoke('send_wifi', { bytes: big, host: '127.0.0.1', port: 9 });
      out.big = same(w.__KV_FAKE__.calls('send_wifi')[0].args?.bytes, big);
      return out;
    }, dir);
    expect(got).toEqual({ every: true, empty: true, one: true, big: true });
    expect([...fs.readFileSync(path.join(dir, 'every.bin'))]).toEqual(Array.from({ length: 256 }, (_, i) => i));
    await page.close();
    fs.rmSync(dir, { recursive: true, force: true });
  });

  it('keeps the loading text when the engine cannot start and shows why', async () => {
    const page = await suite.open({ holdEngine: true });
    await page.waitForSelector('.pm-loading');
    await failEngine(page, 'engine failed to start');
    await page.waitForSelector('.pm-crash');
    expect(await page.locator('.pm-crash-detail').textContent()).toMatch(/^Error: engine failed to start/);
    expect(await page.locator('.pm-loading').count()).toBe(1);
    expect(await page.locator('.pm-app').count()).toBe(0);
    await page.close();
  });

  it('arms the close guard after its subscription is confirmed, and leaves it armed', async () => {
    const page = await suite.open();
    await page.waitForSelector('.pm-start');
    const log = await fakeLog(page);
    const arms = log.filter((e) => e.type === 'call' && e.cmd === 'arm_close_guard');
    expect(arms.map((e) => e.args)).toEqual([{ armed: true }]);
    const armAt = log.indexOf(arms[0]);
    const confirmedAt = log.findIndex((e) => e.type === 'answer' && e.cmd === 'plugin:event|listen' &&
      e.args?.event === CLOSE_EVENT);
    expect(confirmedAt).toBeGreaterThanOrEqual(0);
    expect(confirmedAt).toBeLessThan(armAt);
    await page.close();
  });

  it.each([
    ['x', 'dark'], ['light', 'light'], ['Light', 'dark'],
  ])('stored theme %s boots in %s', async (stored, theme) => {
    const page = await suite.open({ prefs: stored === undefined ? {} : { theme: stored } });
    await page.waitForSelector('.pm-project-tab');
    const root = await page.evaluate(() => ({
      className: document.documentElement.className, theme: document.documentElement.dataset.theme,
    }));
    expect(root).toEqual({ className: theme, theme });
    await page.close();
  });

  it('never lets the webview show its own context menu', async () => {
    const page = await suite.open();
    await page.waitForSelector('.pm-canvas');
    await page.evaluate(() => {
      document.addEventListener('contextmenu', (e) => setTimeout(() => {
        (window as unknown as { __prevented: boolean }).__prevented = e.defaultPrevented;
      }));
    });
    await page.mouse.click(300, 300, { button: 'right' });
    await page.waitForFunction(() => '__prevented' in window);
    expect(await page.evaluate(() => (window as unknown as { __prevented: boolean }).__prevented)).toBe(true);
    await page.close();
  });
});

describe('error overlay', () => {
  it('shows the first uncaught error and keeps it over later ones until dismissed', async () => {
    const page = await suite.open();
    await page.waitForSelector('.pm-project-tab');
    await page.evaluate(() => {
      window.dispatchEvent(new ErrorEvent('error', { error: new Error('boom'), message: 'boom' }));
    });
    await page.waitForSelector('.pm-crash');
    expect(await page.locator('.pm-crash h1').textContent()).toBe('Something went wrong');
    expect(await page.locator('.pm-crash-detail').textContent()).toMatch(/^Error: boom/);
    await page.evaluate(() => {
      window.dispatchEvent(new ErrorEvent('error', { error: new Error('second'), message: 'second' }));
      void Promise.reject('third');
    });
    await settled(page);
    expect(await page.locator('.pm-crash').count()).toBe(1);
    expect(await page.locator('.pm-crash-detail').textContent()).toMatch(/^Error: boom/);
    await suite.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: suite.url });
    await page.getByRole('button', { name: 'Copy details' }).click();
    await page.getByRole('button', { name: 'Copied' }).waitFor();
    expect(await page.evaluate(() => navigator.clipboard.readText())).toMatch(/^Error: boom/);
    await page.getByRole('button', { name: 'Dismiss' }).click();
    expect(await page.locator('.pm-crash').count()).toBe(0);
    expect(await page.locator('.pm-project-tab').count()).toBe(1);
    await page.close();
  });

  it('shows an unhandled rejection by its text', async () => {
    const page = await suite.open();
    await page.waitForSelector('.pm-project-tab');
    await page.evaluate(() => { void Promise.reject('Nothing to send.'); });
    await page.waitForSelector('.pm-crash');
    expect(await page.locator('.pm-crash-detail').textContent()).toBe('Nothing to send.');
    await page.close();
  });
});
