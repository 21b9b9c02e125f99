// The Preferences dialog as a user meets it: each control writes its key at once.
import { describe, expect, it } from 'vitest';
import { openWithProject, pageSuite } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const rects = project(600, 400, [[{ id: 1, x: 10, y: 10, w: 50, h: 40 }]]);
const stored = (page: import('playwright-core').Page, key: string) =>
  page.evaluate((k) => localStorage.getItem(`pelmorastix.${k}`), key);

describe('Preferences', () => {
  it('writes each key as it changes and adds the 3D tools', async () => {
    const page = await openWithProject(suite, rects, { viewport: { width: 1280, height: 900 } });
    await page.getByRole('button', { name: 'Preferences' }).click();
    const dialog = page.getByRole('dialog', { name: 'Preferences' });
    await dialog.waitFor();
    expect(await dialog.getByRole('button', { name: /Save|Cancel/ }).count()).toBe(0);
    await page.screenshot({ path: '/tmp/files-prefs.png' });

    await dialog.getByLabel('Icon size').selectOption('large');
    expect(await stored(page, 'iconSize')).toBe('large');
    expect(await page.locator('.pm-app').getAttribute('data-icon-size')).toBe('large');
    await dialog.getByLabel('SVG import DPI').selectOption('72');
    expect(await stored(page, 'svgImportDpi')).toBe('72');

    const every = dialog.getByLabel('Every (minutes)');
    await every.fill('90');
    expect(await stored(page, 'autosaveInterval')).toBe('60');
    await dialog.getByLabel('Autosave recovery snapshots').uncheck();
    expect(await stored(page, 'autosaveEnabled')).toBe('false');
    expect(await every.isDisabled()).toBe(true);

    expect(await page.getByRole('button', { name: 'Orbit', exact: false }).count()).toBe(0);
    await dialog.getByLabel('Enable 3D (Experimental)').check();
    expect(await stored(page, 'enable3d')).toBe('true');
    await page.keyboard.press('Escape');
    await page.getByRole('button', { name: 'Toggle 3D view' }).waitFor();
    expect(await page.locator('[data-tour="tool-orbit"], button[aria-label^="Orbit"]').count()).toBeGreaterThan(0);
    await page.close();
  });

  it('"Start the tour" closes the dialog on the tour\'s first step', async () => {
    const page = await openWithProject(suite, rects);
    await page.getByRole('button', { name: 'Preferences' }).click();
    await page.getByRole('button', { name: 'Start the tour' }).click();
    await page.getByText('Welcome to Korvantile').first().waitFor();
    expect(await page.getByRole('dialog', { name: 'Preferences' }).count()).toBe(0);
    await page.close();
  });

  it('closes with the mouse on its close button', async () => {
    const page = await openWithProject(suite, rects, { viewport: { width: 960, height: 640 } });
    await page.getByRole('button', { name: 'Preferences' }).click();
    const dialog = page.getByRole('dialog', { name: 'Preferences' });
    await dialog.waitFor();
    const close = (await dialog.getByRole('button', { name: 'Close' }).boundingBox())!;
    await page.mouse.click(close.x + close.width / 2, close.y + close.height / 2);
    await expect.poll(() => dialog.count()).toBe(0);
    await page.close();
  });
});
