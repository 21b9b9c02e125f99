import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { failEngine, fakeLog, pageSuite, releaseEngine } from './harness';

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
      const bytes = await ipc.invoke('read_binary_file', { path: file });
      const error = await ipc.invoke('send_wifi', {}).then(() => 'answered', (e: unknown) => String(e));
      const version = await ipc.invoke('app_version', {});
      return { bytes, error, version };
    }, path.join(dir, 'in.bin'));
    expect(got).toEqual({ bytes: [0, 1, 255], error: 'command send_wifi missing required key bytes', version: '1.2.9' });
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
    await page.waitForTimeout(50);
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
