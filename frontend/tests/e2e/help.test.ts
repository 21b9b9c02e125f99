// The help as a user meets it: the guide window from an error link, the
// floating mascot and its chat, and the About box.
import fs from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { distDir, openWithProject, pageSuite, type PageSetup } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const doc = project(600, 400, [[{ id: 1, x: 10, y: 10, w: 50, h: 40 }]]);
const open = (setup: PageSetup = {}) => openWithProject(suite, doc, { viewport: { width: 1280, height: 800 }, ...setup });

const fake = <T>(page: Page, fn: string, ...args: unknown[]) =>
  page.evaluate(([f, a]) => {
    const handle = (window as unknown as { __KV_FAKE__: Record<string, (...x: unknown[]) => unknown> }).__KV_FAKE__;
    return handle[f as string](...(a as unknown[]));
  }, [fn, args] as const) as Promise<T>;

async function menu(page: Page, name: string, item: string) {
  await page.getByRole('button', { name, exact: true }).click();
  await page.locator('.pm-menu-item').filter({ has: page.locator('.pm-menu-label').getByText(item, { exact: true }) }).click();
}

const guide = (page: Page) => page.getByRole('dialog', { name: 'User guide' });
const searchBox = (page: Page) => page.getByRole('searchbox', { name: 'Ask Quibbo, or search the user guide' });

describe('the guide window', () => {
  it('shows every chapter\'s pictures from the page\'s own assets, none as a placeholder', async () => {
    const page = await open();
    await menu(page, 'Help', 'User guide…');
    const win = guide(page);
    const chapters = win.getByRole('navigation', { name: 'Guide topics' }).locator('.pm-help-topic:not([aria-label="Ask Quibbo"])');
    const shown: string[] = [];
    for (let i = 0; i < await chapters.count(); i++) {
      await chapters.nth(i).click();
      await win.locator('.pm-help-section').first().waitFor();
      expect(await win.locator('.pm-legal-img-missing').count()).toBe(0);
      if ((await chapters.nth(i).textContent())?.includes('Keyboard shortcuts')) {
        const dir = path.join(distDir(), '..', 'test-screens');
        fs.mkdirSync(dir, { recursive: true });
        await page.screenshot({ path: path.join(dir, 'guide-keyboard-shortcuts.png') });
      }
      // Each figure decoded from a hashed file under /assets/, a "@2x" one declared at double density.
      shown.push(...await win.locator('figure.pm-legal-figure img.pm-legal-img').evaluateAll((imgs) =>
        Promise.all((imgs as HTMLImageElement[]).map(async (img) => {
          img.scrollIntoView();
          await img.decode();
          const file = new URL(img.currentSrc).pathname;
          const double = img.getAttribute('srcset')?.endsWith(' 2x') ?? false;
          return `${file.replace(/-[\w-]{8}\.webp$/, '.webp')} ${img.naturalWidth > 0} ${double === file.includes('@2x')}`;
        }))));
    }
    expect(shown).toHaveLength(29);
    expect(shown.every((s) => /^\/assets\/\d\d-[a-z-]+(@2x)?\.webp true true$/.test(s)), shown.join('\n')).toBe(true);
    expect(new Set(shown).size).toBe(29);
    await page.close();
  });

  it('answers a failed open with the section written for it, and Escape clears before it closes', async () => {
    const page = await open();
    await fake(page, 'setAnswer', 'plugin:dialog|open', '/w/notes.txt');
    await fake(page, 'setAnswer', 'read_text_file', 'shopping list');
    await menu(page, 'File', 'Open…');
    await page.getByRole('button', { name: 'Ask Quibbo about this' }).click();
    const win = guide(page);
    await win.waitFor();
    await win.getByText('That message usually comes down to this.').waitFor();
    expect(await win.locator('.pm-help-card-place').textContent()).toBe('Troubleshooting \u203a The app says it could not read a file');
    expect(await win.getByRole('button', { name: 'Ask Quibbo', exact: true }).getAttribute('class')).toContain('pm-on');
    await page.waitForFunction(() => document.activeElement?.getAttribute('type') === 'search');

    await searchBox(page).pressSequentially(' zebra');
    await win.getByText('That message usually comes down to this.').waitFor({ state: 'detached' });

    await page.keyboard.press('Escape');
    expect(await searchBox(page).inputValue()).toBe('');
    expect(await win.isVisible()).toBe(true);
    await win.getByText("Hi, I'm Quibbo.").waitFor();
    await page.keyboard.press('Escape');
    await win.waitFor({ state: 'detached' });
    await page.close();
  });

  it('opens on the chapters, follows links by anchor and comes back to the answer', async () => {
    const page = await open();
    await menu(page, 'Help', 'User guide…');
    const win = guide(page);
    await win.getByRole('navigation', { name: 'Guide topics' }).getByRole('button', { name: 'Getting started' }).click();
    await win.locator('#pm-help-top-getting-started').waitFor();
    expect(await win.locator('.pm-help-section').count()).toBe(7);
    expect(await win.locator('.pm-legal-link').evaluateAll((links) => links.filter((l) => l.hasAttribute('href')).length)).toBe(0);
    await win.getByRole('link', { name: 'Adding your machine' }).click();
    const target = win.locator('#pm-help-plotting-and-cutting-adding-your-machine');
    await target.waitFor();
    const offset = await page.evaluate(() => {
      const body = document.querySelector('.pm-help-body')!.getBoundingClientRect().top;
      return document.querySelector('#pm-help-plotting-and-cutting-adding-your-machine')!.getBoundingClientRect().top - body;
    });
    expect(Math.round(offset)).toBe(6);

    await searchBox(page).fill('trace an image');
    await win.getByText('Here is what the guide says.').waitFor();
    await win.getByRole('button', { name: 'Open in the guide' }).click();
    await win.locator('#pm-help-images-vectorize-and-image-path-vectorize-tracing-an-image-into-paths').waitFor();
    await win.getByRole('button', { name: 'Back to Quibbo\'s answer for "trace an image"' }).click();
    await win.locator('.pm-help-card').waitFor();
    await win.getByRole('button', { name: 'Yes, thanks' }).click();
    await win.getByText('Glad that helped.').waitFor();
    expect(await win.locator('.pm-help-bubble-row .pm-mascot').getAttribute('data-mood')).toBe('cheer');

    // The section's picture makes it taller than the card once it has loaded.
    await searchBox(page).fill('document settings');
    // The answer to this question, once the search has settled (until then the
    // last answer, with a card of its own, is still shown).
    await win.locator('.pm-help-body:not([aria-busy])').waitFor();
    const more = win.getByRole('button', { name: 'Show the rest' });
    await more.waitFor();
    await more.click();
    await more.waitFor({ state: 'detached' });
    expect(await win.locator('.pm-help-card-body').evaluate((el) => getComputedStyle(el).maxHeight)).toBe('none');

    await searchBox(page).fill('qwertyuiop');
    await win.getByText('I could not find').waitFor();
    expect(await win.locator('.pm-help-bubble strong').textContent()).toBe('qwertyuiop');
    await win.getByRole('button', { name: 'Ask the team' }).click();
    const form = page.getByRole('dialog', { name: 'Contact & feedback' });
    expect(await form.getByRole('radio', { name: 'Question' }).getAttribute('aria-checked')).toBe('true');
    expect(await form.getByLabel('Subject (optional)').inputValue()).toBe('qwertyuiop');
    await page.close();
  });
});

describe('the floating mascot', () => {
  const face = (page: Page) => page.getByRole('button', { name: 'Ask Quibbo', exact: true }).and(page.locator('.pm-launcher-face'));
  const box = async (page: Page, selector: string) => page.locator(selector).evaluate((el) => {
    const r = el.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  });

  it('covers none of the window\'s controls in its first place: the artboard tabs and the rulers stay free', async () => {
    const page = await open({ viewport: { width: 1280, height: 832 } });
    await page.locator('.pm-launcher').waitFor();
    const mascot = await box(page, '.pm-launcher');
    const hit = await page.evaluate(() => ['.pm-sheet-tab', '.pm-ruler', '.pm-ruler-corner', '.pm-project-tab', 'button']
      .flatMap((sel) => Array.from(document.querySelectorAll(sel)))
      .filter((el) => !el.closest('.pm-launcher'))
      .map((el) => ({ el, r: el.getBoundingClientRect() }))
      .filter(({ r }) => r.width > 0)
      .map(({ el, r }) => ({ name: el.className || el.tagName, r: [r.left, r.top, r.right, r.bottom] })));
    const overlapping = hit.filter(({ r }) => r[0] < mascot.right && r[2] > mascot.left && r[1] < mascot.bottom && r[3] > mascot.top);
    expect(overlapping).toEqual([]);
    // The first artboard tab takes its own click.
    const tab = page.locator('.pm-sheet-tab').first();
    const t = (await tab.boundingBox())!;
    expect(await page.evaluate(([x, y]) => !!document.elementFromPoint(x, y)?.closest('.pm-sheet-tab'),
      [t.x + t.width / 2, t.y + t.height / 2])).toBe(true);
    await page.close();
  });

  it('sits at the canvas\'s lower left and opens its chat above itself', async () => {
    const page = await open();
    const area = await box(page, '.pm-canvas-container');
    const mascot = await box(page, '.pm-launcher');
    expect(mascot.left - area.left).toBe(12);
    expect(area.bottom - mascot.top).toBe(78);

    await face(page).click();
    const chat = page.getByRole('dialog', { name: 'Chat with Quibbo' });
    await chat.waitFor();
    const chatBox = await box(page, '.pm-chat');
    expect(chatBox.bottom).toBe(mascot.top - 10);
    expect(chatBox.left).toBe(mascot.left);
    expect(chatBox.right - chatBox.left).toBe(380);

    const field = chat.getByRole('textbox', { name: 'Ask Quibbo a question' });
    expect(await chat.getByRole('button', { name: 'Ask' }).isDisabled()).toBe(true);
    await field.fill('How do I trace an image?');
    await field.press('Enter');
    await chat.locator('.pm-chat-turn .pm-help-compact .pm-help-card').waitFor();
    expect(await chat.locator('.pm-chat-question').allTextContents()).toEqual(['How do I trace an image?']);
    expect(await field.inputValue()).toBe('');
    expect(await chat.locator('.pm-help-card-body').evaluate((el) => getComputedStyle(el).maxHeight)).toBe('230px');

    await page.keyboard.press('Escape');
    await chat.waitFor({ state: 'detached' });
    await face(page).click();
    expect(await page.locator('.pm-chat-question').count()).toBe(1);

    await chat.getByRole('button', { name: 'Expand into the user guide window' }).click();
    await chat.waitFor({ state: 'detached' });
    expect(await searchBox(page).inputValue()).toBe('How do I trace an image?');
    await guide(page).getByText('Here is what the guide says.').waitFor();
    await page.close();
  });

  it('saves a dragged spot in whole pixels, and a slow short press opens the chat without moving', async () => {
    const page = await open();
    const start = await box(page, '.pm-launcher');
    const cx = start.left + 32;
    const cy = start.top + 32;
    await page.mouse.move(cx, cy);
    await page.mouse.down();
    await page.mouse.move(cx + 10, cy - 10, { steps: 2 });
    await page.mouse.move(cx + 30.4, cy - 0.3, { steps: 3 });
    await page.mouse.up();
    const spot = JSON.parse((await page.evaluate(() => localStorage.getItem('pelmorastix.quibboSpot')))!);
    expect(spot).toEqual({ h: 'left', x: Math.round(start.left + 30.4), v: 'bottom', y: Math.round(800 - (start.top - 0.3) - 64) });
    expect(await page.locator('.pm-chat').count()).toBe(0);

    const moved = await box(page, '.pm-launcher');
    await page.mouse.move(moved.left + 32, moved.top + 32);
    await page.mouse.down();
    await page.mouse.move(moved.left + 36, moved.top + 32);
    await page.waitForTimeout(1000);
    await page.mouse.up();
    await page.getByRole('dialog', { name: 'Chat with Quibbo' }).waitFor();
    expect(await box(page, '.pm-launcher')).toEqual(moved);
    await page.close();
  });

  it('stays closed after its x until Help → Ask Quibbo… brings it back', async () => {
    const page = await open();
    await page.locator('.pm-launcher').hover();
    await page.getByRole('button', { name: 'Close Quibbo' }).click();
    expect(await page.locator('.pm-launcher').count()).toBe(0);
    expect(await page.evaluate(() => localStorage.getItem('pelmorastix.quibboHidden'))).toBe('true');
    await page.close();

    const again = await open({ prefs: { quibboHidden: 'true' } });
    expect(await again.locator('.pm-launcher').count()).toBe(0);
    await menu(again, 'Help', 'Ask Quibbo…');
    await again.getByRole('dialog', { name: 'Chat with Quibbo' }).waitFor();
    expect(await again.locator('.pm-launcher').count()).toBe(1);
    await again.close();
  });
});

describe('the About box', () => {
  it('shows the version once it is known, asking once per opening and dropping a late answer', async () => {
    const page = await open({ fake: { hold: ['app_version'] } });
    const pendingVersions = async () => (await fake<{ id: number; cmd: string }[]>(page, 'pending')).filter((p) => p.cmd === 'app_version');
    await menu(page, 'Help', 'About');
    const about = page.getByRole('dialog', { name: /^About Korvantile/ });
    await about.waitFor();
    expect(await about.getByRole('heading').first().textContent()).toBe('About Korvantile');
    const [late] = await pendingVersions();
    await about.getByRole('button', { name: 'Close' }).click();
    await fake(page, 'settle', late.id, true, '9.9.9');

    await menu(page, 'Help', 'About');
    await about.waitFor();
    const asked = await pendingVersions();
    expect(asked).toHaveLength(1);
    expect(await about.locator('.pm-dialog-title').textContent()).toBe('About Korvantile');
    await fake(page, 'settle', asked[0].id, true, '1.2.9');
    await page.getByRole('dialog', { name: 'About Korvantile 1.2.9' }).waitFor();
    expect(await about.locator('.pm-dialog-text').textContent())
      .toBe('Published by Fenwoldtrix. These documents govern your use of the app.');
    expect(await about.getByRole('tab').allTextContents()).toEqual(['Privacy Policy', 'Terms of Service']);
    await about.getByRole('tab', { name: 'Terms of Service' }).click();
    await about.getByRole('heading', { name: 'Terms of Service' }).waitFor();
    await about.getByRole('button', { name: 'Close' }).click();

    await menu(page, 'Help', 'About');
    await page.getByRole('dialog', { name: 'About Korvantile 1.2.9' }).waitFor();
    expect(await pendingVersions()).toHaveLength(0);
    expect(await page.getByRole('tab', { name: 'Terms of Service' }).getAttribute('aria-selected')).toBe('true');
    await page.close();
  });
});
