// Files that name outside addresses for their images: opening them loads
// nothing from anywhere. A loopback server stands in for the outside and
// counts every request it gets; the page's own policy is seen refusing a
// load of the page's own making, so the test knows the refusal would be seen.
import fs from 'node:fs';
import http from 'node:http';
import type { AddressInfo } from 'node:net';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fakeAnswer, kv, nextFrame, pageSuite } from './harness';

const suite = pageSuite({ mode: 'e2e' });
const FIXTURES = path.join(import.meta.dirname, 'fixtures');
// The address the fixtures name, replaced by the counting server's.
const NAMED = '127.0.0.1:8931';

// One transparent pixel: what the outside would answer, were it asked.
const PIXEL = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNgYGD4DwABBAEAwS2OUAAAAABJRU5ErkJggg==',
  'base64');

let server: http.Server;
let outside = '';
const requests: string[] = [];

beforeAll(async () => {
  server = http.createServer((req, res) => {
    requests.push(req.url ?? '');
    res.writeHead(200, { 'Content-Type': 'image/png', 'Access-Control-Allow-Origin': '*' }).end(PIXEL);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  outside = `127.0.0.1:${(server.address() as AddressInfo).port}`;
});

afterAll(() => new Promise<void>((resolve) => server.close(() => resolve())));

type Watched = { __refused: string[] };

async function startScreen(): Promise<Page> {
  const page = await suite.open({ prefs: { tourAutoStart: 'false' }, viewport: { width: 1280, height: 860 },
    recordDraws: true });
  await page.waitForSelector('.pm-start');
  await page.waitForFunction(() => (window as unknown as { __kv?: unknown }).__kv !== undefined);
  await page.evaluate(() => {
    const w = window as unknown as Watched;
    w.__refused = [];
    document.addEventListener('securitypolicyviolation', (e) => w.__refused.push(e.blockedURI));
  });
  return page;
}

const objectCount = (page: Page) => kv<number>(page, 'kv.editor.objectsInRect(-1e9, -1e9, 1e9, 1e9, false).length');

describe('a file whose images name outside addresses', () => {
  it.each([
    ['image-outside-href.kv', 4],
    ['image-outside.svg', 1],
  ])('%s opens, draws, and asks nothing of the outside', async (name, atLeast) => {
    requests.length = 0;
    const page = await startScreen();
    const text = fs.readFileSync(path.join(FIXTURES, name), 'utf8').replaceAll(NAMED, outside);
    await fakeAnswer(page, 'plugin:dialog|open', `/work/${name}`);
    await fakeAnswer(page, 'read_text_file', text);
    await page.locator('.pm-start').getByRole('button', { name: 'Open…' }).click();
    await page.waitForFunction(() => !document.querySelector('.pm-start'));
    await expect.poll(() => objectCount(page)).toBeGreaterThanOrEqual(atLeast);
    const frame = await nextFrame(page);
    expect(frame.length).toBeGreaterThan(0);
    // The Objects panel's rows draw their thumbnails too.
    await expect.poll(() => page.locator('[data-row] .pm-thumb').count()).toBeGreaterThanOrEqual(atLeast);

    // A load of the page's own making from the outside is refused by the page's policy.
    const control = `http://${outside}/control.png`;
    const answer = await page.evaluate((url) => new Promise<string>((resolve) => {
      const img = new Image();
      img.onload = () => resolve('loaded');
      img.onerror = () => resolve('refused');
      img.src = url;
    }), control);
    expect(answer).toBe('refused');
    await page.waitForFunction((url) => (window as unknown as Watched).__refused.includes(url), control);

    // Nothing but the control was even tried, and the outside was never asked.
    expect(await page.evaluate(() => (window as unknown as Watched).__refused)).toEqual([control]);
    expect(requests).toEqual([]);
    await page.close();
  });
});
