// Takes the user guide's screenshots from the running page with the real
// engine: `npm run guide:shots`. Each shot opens its subject, crops to it and
// writes a WebP into src/help/guide/images/. Subjects not in the app yet are
// left out; the guide shows its placeholder for them.
import fs from 'node:fs';
import path from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { it } from 'vitest';
import { openPage, openWithProject, pageSuite } from '../e2e/harness';
import { project } from '../e2e/fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const IMAGES = path.join(import.meta.dirname, '../../src/help/guide/images');
const VIEWPORT = { width: 1280, height: 800 };
const doc = project(600, 400, [[{ id: 1, x: 40, y: 40, w: 160, h: 110 }, { id: 2, x: 260, y: 120, w: 120, h: 120 }]]);
const machine = {
  id: 'generic-hpgl', brand: 'Generic', model: 'HPGL cutter', language_kind: 'hpgl',
  verification: { status: 'confirmed', note: '' }, capabilities: { heads: ['Blade'], print_and_cut: null }, defaults: {},
};
const plotAnswers = {
  machine_catalog: [machine], list_cutters: [], list_serial_ports: [], list_printers: [],
  plot_preview: { page: [[0, 0], [254, 0], [254, 254], [0, 254]], tools: [{ label: 'Blade', color: null, head: null, objects: ['Rect 1'] }],
    segments: [{ pen: 'down', points: [[20, 20], [120, 20], [120, 90], [20, 90], [20, 20]], tool_change: null }] },
};

/** A PNG of the element (with a small margin) re-encoded as WebP by the page's own encoder. */
async function shoot(page: Page, subject: Locator, file: string, margin = 0): Promise<void> {
  await subject.waitFor();
  await page.waitForTimeout(250);
  const box = (await subject.boundingBox())!;
  const clip = { x: Math.max(0, box.x - margin), y: Math.max(0, box.y - margin), width: box.width + 2 * margin, height: box.height + 2 * margin };
  const png = await page.screenshot({ clip, animations: 'disabled' });
  const webp = await page.evaluate(async (b64) => {
    const img = new Image();
    img.src = `data:image/png;base64,${b64}`;
    await img.decode();
    const canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    canvas.getContext('2d')!.drawImage(img, 0, 0);
    return canvas.toDataURL('image/webp', 0.86).split(',')[1];
  }, png.toString('base64'));
  fs.writeFileSync(path.join(IMAGES, file), Buffer.from(webp, 'base64'));
}

async function withProject(scale: number, answers: Record<string, unknown> = {}): Promise<Page> {
  const context = await suite.browser.newContext({ deviceScaleFactor: scale, viewport: VIEWPORT });
  const page = await openWithProject({ ...suite, context, open: (setup) => openPage(context, suite.url, setup) }, doc, {
    prefs: { quibboHidden: 'true' }, fake: { answers },
  });
  page.on('close', () => void context.close());
  return page;
}

async function menu(page: Page, name: string, item: string) {
  await page.getByRole('button', { name, exact: true }).click();
  await page.locator('.pm-menu-item').filter({ has: page.locator('.pm-menu-label').getByText(item, { exact: true }) }).click();
}

it('takes the screenshots whose subjects exist', async () => {
  fs.mkdirSync(IMAGES, { recursive: true });

  const startContext = await suite.browser.newContext({ deviceScaleFactor: 2, viewport: VIEWPORT });
  const start = await openPage(startContext, suite.url, { prefs: { tourAutoStart: 'false', quibboHidden: 'true' } });
  await shoot(start, start.locator('.pm-start-card'), '01-start-screen@2x.webp');
  await startContext.close();

  const tour = await withProject(1);
  await tour.locator('.pm-canvas-area').waitFor();
  await shoot(tour, tour.locator('.pm-app'), '01-interface-tour.webp');
  await tour.close();

  const page = await withProject(2);
  await shoot(page, page.locator('[data-tour="toolbar-view"]'), '01-drawing-toggles-row@2x.webp', 4);
  await menu(page, 'File', 'Document…');
  await shoot(page, page.getByRole('dialog', { name: 'Document settings' }), '02-document-settings@2x.webp');
  await page.keyboard.press('Escape');
  await page.getByRole('button', { name: 'Preferences' }).click();
  await shoot(page, page.getByRole('dialog', { name: 'Preferences' }), '10-preferences@2x.webp');
  await page.close();

  const plot = await withProject(2, plotAnswers);
  await plot.getByRole('button', { name: 'Plot', exact: true }).click();
  await shoot(plot, plot.getByRole('dialog', { name: 'Plotter' }), '09-plotter-output@2x.webp');
  await plot.getByRole('button', { name: 'Manage machines…' }).first().click();
  await shoot(plot, plot.getByRole('dialog', { name: 'Machines' }), '09-machines@2x.webp');
  await plot.close();
});

it('shows the guide at its first figure', async () => {
  const out = process.env.KV_GUIDE_VIEW;
  if (!out) return;
  const page = await withProject(1);
  await menu(page, 'Help', 'User guide…');
  const win = page.getByRole('dialog', { name: 'User guide' });
  await win.getByRole('link', { name: 'Adding your machine' }).waitFor();
  await win.getByRole('button', { name: 'Getting started' }).click();
  await page.evaluate(() => {
    const body = document.querySelector('.pm-help-body')!;
    const target = document.getElementById('pm-help-getting-started-the-start-screen')!;
    body.scrollTop += target.getBoundingClientRect().top - body.getBoundingClientRect().top - 6;
  });
  await page.waitForTimeout(300);
  await page.screenshot({ path: out });
  await page.close();
});
