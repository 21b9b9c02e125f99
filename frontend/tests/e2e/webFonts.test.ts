// The Google Fonts panel as a user meets it: opened from the Fonts menu over
// the real engine, the catalogue and downloads answered by the fake bridge.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { fakeCalls, kv, nativeInvoke, openWithProject, pageSuite, type PageSetup } from './harness';
import { startHttpsServer } from './httpsServer';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const rects = project(600, 400, [[{ id: 1, x: 10, y: 10, w: 50, h: 40 }]]);

type Entry = { family: string; variants?: string[]; subsets?: string[]; category?: string;
  files?: Record<string, string>; axes?: unknown[] };
const entry = (e: Entry) => ({ variants: ['regular'], subsets: ['latin'], category: 'sans-serif', files: {}, ...e });

function openWith(fonts: Entry[], source: string, more: Record<string, unknown> = {}, setup: PageSetup = {}) {
  return openWithProject(suite, rects, {
    viewport: { width: 1280, height: 860 },
    ...setup,
    fake: { ...setup.fake, answers: {
      google_fonts_available: true, google_fonts_catalog: { fonts: fonts.map(entry), source },
      list_downloaded_fonts: [], list_font_families: ['DejaVu Sans'], ...more, ...setup.fake?.answers } },
  });
}

async function openPanel(page: Page) {
  await page.getByRole('button', { name: 'Fonts', exact: true }).click();
  await page.locator('.pm-menu-item').filter({ hasText: 'Google Fonts…' }).click();
  const panel = page.getByRole('dialog', { name: 'Google Fonts' });
  await panel.locator('.pm-webfonts-foot').filter({ hasText: /fonts?/ }).waitFor();
  return panel;
}

const row = (page: Page, family: string) => page.getByRole('listitem', { name: family, exact: true });
const tags = (page: Page, family: string) => row(page, family).locator('.pm-webfonts-tag').allTextContents();

describe('the Google Fonts panel', () => {
  it('lists rows with their tags, filters them and keeps the filters for the next opening', async () => {
    const page = await openWith([
      { family: 'Lobster Two', variants: ['regular', 'italic', '700', '700italic'], category: 'display' },
      { family: 'Noto Serif JP', category: 'serif', subsets: ['japanese', 'latin'], axes: [{ tag: 'wght' }] },
      { family: '<b>Bold</b> & "Quoted"', category: 'handwriting' },
    ], 'live');
    const panel = await openPanel(page);
    expect(await tags(page, 'Lobster Two')).toEqual(['Display', '2 weights', 'Italic']);
    expect(await tags(page, 'Noto Serif JP')).toEqual(['Serif', '1 weight', 'Variable']);
    // A family name is remote text: it shows as written, never as markup.
    expect(await row(page, '<b>Bold</b> & "Quoted"').locator('.pm-webfonts-family').textContent())
      .toBe('<b>Bold</b> & "Quoted"');
    expect(await panel.locator('.pm-webfonts-family b').count()).toBe(0);
    expect(await panel.locator('.pm-webfonts-banner').count()).toBe(0);
    expect(await panel.locator('.pm-webfonts-foot').textContent()).toBe('3 fonts');

    await panel.getByRole('checkbox', { name: 'Italic' }).check();
    await panel.locator('.pm-webfonts-foot').getByText('1 font', { exact: true }).waitFor();
    await panel.getByRole('checkbox', { name: 'Italic' }).uncheck();
    expect(await panel.getByLabel('Script').locator('option').allTextContents()).toEqual(['All', 'japanese', 'latin']);
    await panel.getByLabel('Script').selectOption('japanese');
    await panel.getByRole('button', { name: 'Serif', exact: true }).click();
    await panel.getByRole('searchbox', { name: 'Search fonts' }).fill('  noto ');
    await panel.locator('.pm-webfonts-foot').getByText('1 font', { exact: true }).waitFor();
    expect(await panel.getByRole('listitem').evaluateAll((els) => els.map((e) => e.getAttribute('aria-label'))))
      .toEqual(['Noto Serif JP']);

    // Closed by the backdrop, opened again: the filters stay, the lists are asked again.
    await page.mouse.click(8, 430);
    await panel.waitFor({ state: 'detached' });
    await openPanel(page);
    expect(await panel.getByRole('searchbox', { name: 'Search fonts' }).inputValue()).toBe('  noto ');
    expect(await panel.getByRole('button', { name: 'Serif', exact: true }).getAttribute('aria-pressed')).toBe('true');
    expect((await fakeCalls(page, 'google_fonts_catalog')).length).toBe(2);
    expect((await fakeCalls(page, 'google_fonts_available')).length).toBe(2);
    expect((await fakeCalls(page, 'list_downloaded_fonts')).length).toBe(2);
    await panel.getByRole('button', { name: 'Close' }).click();
    await panel.waitFor({ state: 'detached' });
    await page.close();
  });

  it('shows 400 of 450 matches, the count line naming all of them', async () => {
    const fonts = Array.from({ length: 450 }, (_, i) => ({ family: `Family ${String(i + 1).padStart(3, '0')}` }));
    const page = await openWith(fonts, 'cached');
    const panel = await openPanel(page);
    expect(await panel.locator('.pm-webfonts-foot').textContent()).toBe('450 fonts (showing first 400)');
    // The list is virtualised: only rows near view are in the page; the last reachable row is the 400th.
    expect(await panel.getByRole('listitem').count()).toBeLessThan(40);
    await panel.getByRole('list', { name: 'Fonts' }).evaluate((el) => {
      el.scrollTop = el.scrollHeight;
    });
    await row(page, 'Family 400').waitFor();
    expect(await row(page, 'Family 401').count()).toBe(0);
    await page.close();
  });

  it('without a key and on the bundled list still downloads, making the family recent and added', async () => {
    const page = await openWith([{ family: 'Caveat', category: 'handwriting' }, { family: 'Roboto' }], 'bundled',
      { google_fonts_available: false, list_downloaded_fonts: [{ family: 'Roboto', variant: 'regular', path: '/f/r.ttf' }] },
      { prefs: { 'fonts.recent': JSON.stringify(['DejaVu Sans']) }, fake: { hold: ['download_google_font'] } });
    const panel = await openPanel(page);
    expect(await panel.locator('.pm-webfonts-banner').allTextContents()).toEqual([
      'This build has no Google Fonts API key, so this is the list included with it. Adding a font still works; the list just can\u2019t refresh.']);
    expect(await row(page, 'Roboto').getByRole('button').textContent()).toBe('Added \u2713');
    expect(await row(page, 'Roboto').getByRole('button').isDisabled()).toBe(true);

    await row(page, 'Caveat').getByRole('button', { name: 'Add to Project' }).click();
    const button = row(page, 'Caveat').getByRole('button');
    await button.getByText('Adding…').waitFor();
    expect(await button.isDisabled()).toBe(true);
    await page.evaluate(() => {
      const fake = (window as unknown as { __KV_FAKE__: { pending(): { id: number }[]; settle(id: number, ok: boolean, v: unknown): void } }).__KV_FAKE__;
      fake.settle(fake.pending()[0].id, true, null);
    });
    await button.getByText('Added \u2713').waitFor();
    expect(await fakeCalls(page, 'download_google_font')).toEqual([{ family: 'Caveat' }]);
    expect((await fakeCalls(page, 'list_font_families')).length).toBeGreaterThan(0);
    expect(await page.evaluate(() => JSON.parse(localStorage.getItem('pelmorastix.fonts.recent') ?? '[]')))
      .toEqual(['Caveat', 'DejaVu Sans']);
    await page.close();
  });

  it('shows a failed download with the family and lets it be tried again', async () => {
    const page = await openWith([{ family: 'Lobster' }], 'live', {},
      { fake: { failures: { download_google_font: 'Font is too large (41943041 bytes)' } } });
    const panel = await openPanel(page);
    await row(page, 'Lobster').getByRole('button', { name: 'Add to Project' }).click();
    await panel.getByRole('alert').getByText('Lobster: Font is too large (41943041 bytes)').waitFor();
    expect(await row(page, 'Lobster').getByRole('button').isDisabled()).toBe(false);
    expect(await page.evaluate(() => localStorage.getItem('pelmorastix.fonts.recent'))).toBeNull();
    await page.close();
  });

  it('shows the load failure over an empty list', async () => {
    const page = await openWith([], 'live', {}, { fake: { failures: { google_fonts_catalog: 'The network is down.' } } });
    const panel = await openPanel(page);
    expect(await panel.locator('.pm-webfonts-banner').allTextContents())
      .toEqual(['Couldn\u2019t load the font list. The network is down.']);
    expect(await panel.locator('.pm-webfonts-foot').textContent()).toBe('0 fonts');
    await page.close();
  });

  it('previews in each family\u2019s own face, fetched over https, and in the selected text\u2019s words', async () => {
    const dejavu = fs.readFileSync('/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf');
    const page = await openWith([
      { family: 'Faced', variants: ['700', 'regular'],
        files: { regular: 'http://fonts.gstatic.com/s/faced.ttf', 700: 'http://fonts.gstatic.com/s/bold.ttf' } },
      { family: 'Missing', files: { regular: 'https://fonts.gstatic.com/s/missing.ttf' } },
      // The catalogue is remote content: an address off the font file host is never fetched.
      { family: 'Elsewhere', files: { regular: 'https://tracker.test/elsewhere.ttf' } },
    ], 'live');
    const asked: string[] = [];
    const elsewhere: string[] = [];
    await page.route('**/tracker.test/**', (route) => {
      elsewhere.push(route.request().url());
      return route.fulfill({ status: 200, contentType: 'font/ttf', body: dejavu });
    });
    await page.route('**/fonts.gstatic.com/**', (route) => {
      asked.push(route.request().url());
      return route.request().url().endsWith('/faced.ttf')
        ? route.fulfill({ status: 200, contentType: 'font/ttf', body: dejavu })
        : route.fulfill({ status: 404, body: '' });
    });
    // A text object selected: its first line becomes the preview text.
    await kv(page, `(() => {
      const e = kv.editor;
      const json = JSON.parse(e.toJson());
      const doc = json.sheets[0].doc;
      doc.layers[0].objects.push({ id: 50, name: 'Words', transform: [1, 0, 0, 1, 20, 80],
        geometry: { type: 'path', subpaths: [] }, style: {}, text: { content: '  Hello there  \\nsecond', family: 'Sans', size: 24 },
        origin: { kind: 'text' } });
      doc.next_id = 60;
      e.loadJson(JSON.stringify(json));
      kv.store.bump();
      kv.store.setSelection([50]);
    })()`);
    const panel = await openPanel(page);
    expect(await panel.getByRole('textbox', { name: 'Preview text' }).inputValue()).toBe('Hello there');
    const sample = row(page, 'Faced').locator('.pm-webfonts-sample');
    await page.waitForFunction(() => document.querySelector('[aria-label="Faced"] .pm-webfonts-sample')?.getAttribute('data-face') === 'loaded');
    expect(await sample.textContent()).toBe('Hello there');
    expect(await sample.evaluate((el) => getComputedStyle(el).fontFamily)).toBe('"GFPreview Faced", sans-serif');
    expect(await page.evaluate(() => document.fonts.check('22px "GFPreview Faced"'))).toBe(true);
    expect(asked.sort()).toEqual(['https://fonts.gstatic.com/s/faced.ttf', 'https://fonts.gstatic.com/s/missing.ttf']);
    expect(await row(page, 'Missing').locator('.pm-webfonts-sample').getAttribute('data-face')).toBe('default');
    expect(await row(page, 'Elsewhere').locator('.pm-webfonts-sample').getAttribute('data-face')).toBe('default');
    expect(elsewhere).toEqual([]);
    // An empty preview text shows each family's name.
    await panel.getByRole('textbox', { name: 'Preview text' }).fill('');
    expect(await row(page, 'Missing').locator('.pm-webfonts-sample').textContent()).toBe('Missing');
    await panel.getByRole('textbox', { name: 'Preview text' }).fill('Hello there');
    await panel.screenshot({ path: path.join(process.env.KV_SHOT_DIR ?? os.tmpdir(), 'web-fonts-panel.png') });
    await page.close();
  });
});

describe('the Google Fonts panel on the native commands', () => {
  it('offline and without a key lists the whole catalogue built into the program and downloads from it', async () => {
    // A data folder of its own: no cached list, and one downloaded family in its index.
    const home = fs.mkdtempSync(path.join(os.tmpdir(), 'kv-webfonts-'));
    const fonts = path.join(home, 'com.fenwoldtrix.korvantile', 'fonts');
    fs.mkdirSync(fonts, { recursive: true });
    fs.copyFileSync('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', path.join(fonts, 'Lobster-regular.ttf'));
    fs.writeFileSync(path.join(fonts, 'downloaded.json'),
      JSON.stringify([{ family: 'Lobster', variant: 'regular', path: path.join(fonts, 'Lobster-regular.ttf') }]));
    // The font file host, served here: the downloads go to it through kv-invoke.
    const server = await startHttpsServer(['fonts.gstatic.com', 'fonts.googleapis.com', 'www.googleapis.com']);
    const env = { XDG_CONFIG_HOME: home, HOME: home, GOOGLE_FONTS_API_KEY: '', ...server.env };
    const built = await nativeInvoke('google_fonts_catalog', '{}', env);
    expect(built.ok).toBe(true);
    const catalogue = (built.value as { fonts: Entry[]; source: string });
    expect(catalogue.source).toBe('bundled');
    expect(catalogue.fonts.length).toBeGreaterThan(1500);
    const pacifico = catalogue.fonts.find((f) => f.family === 'Pacifico')!;
    const file = new URL(pacifico.files!.regular);
    server.routes({ [file.pathname]: { body_file: '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf' } });

    const page = await openWithProject(suite, rects, {
      viewport: { width: 1280, height: 860 },
      fake: { native: ['google_fonts_available', 'google_fonts_catalog', 'list_downloaded_fonts', 'download_google_font'] },
      nativeEnv: env,
    });
    // The previews' font files: nothing leaves this machine.
    const previews: string[] = [];
    await page.route('**/fonts.gstatic.com/**', (route) => {
      previews.push(route.request().url());
      return route.fulfill({ status: 404, body: '' });
    });
    const panel = await openPanel(page);
    expect(await panel.locator('.pm-webfonts-banner').allTextContents()).toEqual([
      'This build has no Google Fonts API key, so this is the list included with it. Adding a font still works; the list just can’t refresh.']);
    expect(await panel.locator('.pm-webfonts-foot').textContent())
      .toBe(`${catalogue.fonts.length} fonts (showing first 400)`);
    const first = await panel.getByRole('listitem').evaluateAll((els) => els.slice(0, 5).map((e) => e.getAttribute('aria-label')));
    expect(first).toEqual(catalogue.fonts.slice(0, 5).map((f) => f.family));
    expect(previews.every((url) => url.startsWith('https://fonts.gstatic.com/'))).toBe(true);

    await panel.getByRole('searchbox', { name: 'Search fonts' }).fill('Roboto');
    await row(page, 'Roboto').waitFor();
    expect(await tags(page, 'Roboto')).toEqual(['Sans Serif', '9 weights', 'Italic']);
    await panel.getByRole('searchbox', { name: 'Search fonts' }).fill('lobster');
    expect(await row(page, 'Lobster').getByRole('button').textContent()).toBe('Added \u2713');

    await panel.getByRole('searchbox', { name: 'Search fonts' }).fill('Pacifico');
    await row(page, 'Pacifico').getByRole('button', { name: 'Add to Project' }).click();
    await row(page, 'Pacifico').getByRole('button').getByText('Added \u2713').waitFor();
    expect(server.requests()).toContainEqual({ method: 'GET', path: file.pathname });
    const saved = path.join(fonts, 'Pacifico-regular.ttf');
    expect(fs.readFileSync(saved)).toEqual(fs.readFileSync('/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf'));
    expect(JSON.parse(fs.readFileSync(path.join(fonts, 'downloaded.json'), 'utf8'))).toEqual([
      { family: 'Lobster', variant: 'regular', path: path.join(fonts, 'Lobster-regular.ttf') },
      { family: 'Pacifico', variant: 'regular', path: saved },
    ]);
    await panel.screenshot({ path: path.join(process.env.KV_SHOT_DIR ?? os.tmpdir(), 'web-fonts-bundled.png') });
    await page.close();
    await server.stop();
    fs.rmSync(home, { recursive: true, force: true });
  });
});
