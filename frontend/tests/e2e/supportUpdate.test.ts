// Help's Contact & feedback form and the update dialog as a user meets them,
// over the real engine with the fake bridge answering the online commands.
import os from 'node:os';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { fakeCalls, fakeLog, openWithProject, type PageSetup, pageSuite, settled } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const doc = project(600, 400, [[{ id: 1, x: 10, y: 10, w: 50, h: 40 }]]);
const open = (setup: PageSetup = {}) => openWithProject(suite, doc, {
  viewport: { width: 1280, height: 860 }, ...setup, prefs: { autoUpdateCheck: 'false', ...setup.prefs },
});
const shot = (name: string) => path.join(process.env.KV_SHOT_DIR ?? os.tmpdir(), name);

async function menu(page: Page, name: string, item: string) {
  await page.getByRole('button', { name, exact: true }).click();
  await page.locator('.pm-menu-item').filter({ has: page.locator('.pm-menu-label').getByText(item, { exact: true }) }).click();
}

type Fake = { pending(): { id: number; cmd: string }[]; settle(id: number, ok: boolean, v: unknown): boolean;
  emit(event: string, payload: unknown): number; listeners(event: string): number };
const fake = <T>(page: Page, fn: (f: Fake, arg: unknown) => T, arg?: unknown) =>
  page.evaluate(([source, a]) => {
    const f = (window as unknown as { __KV_FAKE__: Fake }).__KV_FAKE__;
    return (new Function('f', 'a', `return (${source})(f, a);`))(f, a) as T;
  }, [fn.toString(), arg] as const);
const settle = (page: Page, cmd: string, ok: boolean, value: unknown) =>
  fake(page, (f, a) => {
    const [c, o, v] = a as [string, boolean, unknown];
    const held = f.pending().find((p) => p.cmd === c);
    return held ? f.settle(held.id, o, v) : false;
  }, [cmd, ok, value]);

const form = (page: Page) => page.getByRole('dialog', { name: 'Contact & feedback' });

describe('Contact & feedback', () => {
  it('sends only with a name, a full e-mail and a message, then thanks and keeps who wrote', async () => {
    const page = await open({ fake: { hold: ['send_support_request'] } });
    await menu(page, 'Help', 'Contact & feedback…');
    const f = form(page);
    await f.getByText('(1.2.9)', { exact: false }).waitFor();
    expect(await f.getByRole('radio', { name: 'Question' }).getAttribute('aria-checked')).toBe('true');
    const send = f.getByRole('button', { name: 'Send' });
    await f.getByLabel('Your name').fill('  Ann ');
    await f.getByLabel('Your email').fill('ann@example');
    await f.getByLabel('Message', { exact: true }).fill('The blade lifts too early.');
    expect([await send.isDisabled(), await send.getAttribute('title')])
      .toEqual([true, 'Fill in your name, email and a message']);
    await f.getByLabel('Your email').fill('ann@example.com ');
    expect([await send.isDisabled(), await send.getAttribute('title')]).toEqual([false, 'Send the message']);
    await f.getByRole('radio', { name: 'Feature request' }).click();
    expect(await f.getByLabel('Subject (optional)').getAttribute('placeholder')).toBe('e.g. Export a job as a PDF with cut lines');
    await f.getByText('Something the app should do, and what you would use it for.').waitFor();
    await send.click();
    await f.getByRole('button', { name: 'Sending…' }).waitFor();
    expect(await f.getByRole('button', { name: 'Cancel' }).isDisabled()).toBe(true);
    expect(await fakeCalls(page, 'send_support_request')).toEqual([{ request: {
      kind: 'feature', name: 'Ann', email: 'ann@example.com', subject: '', message: 'The blade lifts too early.' } }]);
    await settle(page, 'send_support_request', true, null);
    const sent = page.getByRole('dialog', { name: 'Message sent' });
    await sent.waitFor();
    expect(await sent.locator('.pm-dialog-text').textContent())
      .toBe('Thanks, Ann. We read everything and will reply to ann@example.com.');
    expect(await sent.locator('strong').textContent()).toBe('ann@example.com');
    await sent.getByRole('button', { name: 'Done' }).click();
    await sent.waitFor({ state: 'detached' });

    // Kind, name and e-mail are kept for the next opening; subject and message are not.
    await menu(page, 'Help', 'Contact & feedback…');
    expect(await f.getByRole('radio', { name: 'Feature request' }).getAttribute('aria-checked')).toBe('true');
    expect([await f.getByLabel('Your name').inputValue(), await f.getByLabel('Your email').inputValue(),
      await f.getByLabel('Message', { exact: true }).inputValue()]).toEqual(['  Ann ', 'ann@example.com', '']);
    await page.close();
  });

  it.each([
    ['a failure without text', '', 'The message could not be sent. Please try again.'],
    ['the service\u2019s sentence', 'The message could not be sent (502). Please try again.',
      'The message could not be sent (502). Please try again.'],
  ])('shows %s and keeps the message', async (_what, failure, shown) => {
    const page = await open({ fake: { failures: { send_support_request: failure } } });
    await menu(page, 'Help', 'Contact & feedback…');
    const f = form(page);
    await f.getByLabel('Your name').fill('Ann');
    await f.getByLabel('Your email').fill('ann@example.com');
    await f.getByLabel('Message', { exact: true }).fill('Hello');
    await f.getByRole('button', { name: 'Send' }).click();
    expect(await f.getByRole('alert').textContent()).toBe(shown);
    expect(await f.getByLabel('Message', { exact: true }).inputValue()).toBe('Hello');
    await page.close();
  });

  it('opens from the assistant pre-filled as a bug report', async () => {
    const page = await open();
    await page.evaluate(() => {
      const f = (window as unknown as { __KV_FAKE__: { setAnswer(c: string, v: unknown): void } }).__KV_FAKE__;
      f.setAnswer('plugin:dialog|open', '/w/notes.txt');
      f.setAnswer('read_text_file', 'shopping list');
    });
    await menu(page, 'File', 'Open…');
    await page.getByRole('button', { name: 'Ask Quibbo about this' }).click();
    await page.getByRole('button', { name: 'No, ask the team' }).click();
    const f = form(page);
    await f.waitFor();
    // Over the guide window it came from, not behind it.
    expect(await f.evaluate((el) => {
      const r = el.getBoundingClientRect();
      return el.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2));
    })).toBe(true);
    expect(await f.getByRole('radio', { name: 'Bug report' }).getAttribute('aria-checked')).toBe('true');
    expect(await f.getByLabel('Subject (optional)').getAttribute('placeholder'))
      .toBe('e.g. Plot dialog says the USB cutter was not found');
    expect(await f.getByLabel('Message', { exact: true }).getAttribute('placeholder')).toBe(
      'What did you do, what did you expect, and what happened instead? Paste any error text exactly as shown.');
    expect(await f.getByLabel('Message', { exact: true }).inputValue()).toMatch(/^I asked Quibbo: "/);
    await page.screenshot({ path: shot('support-form.png') });
    await page.close();
  });
});

const offer = { available: true, version: '1.3.0', currentVersion: '1.2.9',
  notes: '## What\u2019s new\n\n- Faster nesting\n- See [the notes](https://example.test/notes)\n\n<img src=x onerror="window.__pwned=1">' };
const dialog = (page: Page) => page.getByRole('dialog', { name: /is available|Updates/ });

describe('updates', () => {
  it('installs after keeping the work, with the bar at 8 % while the size is unknown', async () => {
    const page = await open({ fake: { answers: { check_for_update: offer }, hold: ['install_update'] } });
    await page.evaluate(() => {
      const w = window as unknown as { __kv: { editor: { addRect(...a: number[]): number }; store: { bump(): void } } };
      w.__kv.editor.addRect(100, 100, 20, 20);
      w.__kv.store.bump();
    });
    await menu(page, 'Help', 'Check for updates…');
    const d = page.getByRole('dialog', { name: 'Korvantile 1.3.0 is available' });
    await d.waitFor();
    expect(await d.locator('.pm-dialog-text').first().textContent())
      .toBe('You have 1.2.9. Updating downloads the new version and restarts the app.');
    const notes = d.getByLabel('Release notes');
    expect(await notes.getByRole('heading').textContent()).toBe('What\u2019s new');
    expect(await notes.getByRole('listitem').count()).toBe(2);
    expect(await notes.locator('img').count()).toBe(0);
    await notes.getByRole('link', { name: 'the notes' }).click();
    await page.waitForFunction(() => (window as unknown as { __KV_FAKE__: { calls(c: string): unknown[] } })
      .__KV_FAKE__.calls('plugin:opener|open_url').length === 1);
    expect(await fakeCalls(page, 'plugin:opener|open_url')).toMatchObject([{ url: 'https://example.test/notes' }]);
    await d.screenshot({ path: shot('update-offer.png') });

    await d.getByRole('button', { name: 'Update now' }).click();
    await d.getByText('Starting download…').waitFor();
    await page.waitForFunction(() => (window as unknown as { __KV_FAKE__: { pending(): { cmd: string }[] } })
      .__KV_FAKE__.pending().some((p) => p.cmd === 'install_update'));
    const order = (await fakeLog(page)).filter((e) => e.type === 'call' &&
      (['write_recovery', 'install_update'].includes(e.cmd) ||
        (e.cmd === 'plugin:event|listen' && e.args?.event === 'update://progress')));
    expect(order.map((e) => e.cmd)).toEqual(['write_recovery', 'plugin:event|listen', 'install_update']);
    expect((order[0].args as { projects: unknown[] }).projects).toHaveLength(1);

    expect(await fake(page, (f) => f.emit('update://progress', { downloaded: 3355443, total: null }))).toBe(1);
    await d.getByText('Downloading 3.2 MB…').waitFor();
    const bar = d.getByRole('progressbar', { name: 'Download progress' });
    expect(await bar.locator('.pm-update-bar-fill').evaluate((el) => (el as HTMLElement).style.width)).toBe('8%');
    await fake(page, (f) => f.emit('update://progress', { downloaded: 3355443, total: 6710886 }));
    await d.getByText('Downloading 3.2 MB of 6.4 MB…').waitFor();
    expect(await bar.locator('.pm-update-bar-fill').evaluate((el) => (el as HTMLElement).style.width)).toBe('50%');
    await d.screenshot({ path: shot('update-installing.png') });
    // No closing while installing.
    await page.keyboard.press('Escape');
    expect(await d.isVisible()).toBe(true);

    await settle(page, 'install_update', false, 'Download request failed with status: 404');
    await d.getByRole('alert').getByText('Download request failed with status: 404').waitFor();
    expect(await d.getByRole('button', { name: 'Ask Quibbo about this' }).isVisible()).toBe(true);
    await page.waitForFunction(() => (window as unknown as { __KV_FAKE__: { listeners(e: string): number } })
      .__KV_FAKE__.listeners('update://progress') === 0);
    expect(await page.evaluate(() => (window as unknown as { __pwned?: number }).__pwned)).toBeUndefined();
    await d.getByRole('button', { name: 'Later' }).click();
    await d.waitFor({ state: 'detached' });
    await page.close();
  });

  it('says when the version is the latest and checks again on request', async () => {
    const page = await open({ fake: { answers: {
      check_for_update: { available: false, version: '', currentVersion: '1.2.9', notes: null } } } });
    await menu(page, 'Help', 'Check for updates…');
    const d = dialog(page);
    await d.getByText('Korvantile 1.2.9 is the latest version.').waitFor();
    expect(await d.getByRole('heading').first().textContent()).toBe('Updates');
    await d.getByRole('button', { name: 'Check again' }).click();
    await page.waitForFunction(() => (window as unknown as { __KV_FAKE__: { calls(c: string): unknown[] } })
      .__KV_FAKE__.calls('check_for_update').length === 2);
    await d.getByRole('button', { name: 'Close' }).click();
    await d.waitFor({ state: 'detached' });
    await page.close();
  });

  it('opens on the launch check\u2019s offer once the Start screen has gone', async () => {
    const page = await suite.open({ viewport: { width: 1280, height: 860 }, prefs: { tourAutoStart: 'false' },
      fake: { answers: { check_for_update: offer } } });
    await page.locator('.pm-start').waitFor();
    await settled(page);
    expect((await fakeCalls(page, 'check_for_update')).length).toBe(0);
    await page.locator('.pm-start-size').first().click();
    const d = page.getByRole('dialog', { name: 'Korvantile 1.3.0 is available' });
    await d.waitFor();
    expect((await fakeCalls(page, 'check_for_update')).length).toBe(1);
    await d.getByRole('button', { name: 'Later' }).click();
    await d.waitFor({ state: 'detached' });
    // The user's own opening checks again.
    await menu(page, 'Help', 'Check for updates…');
    await d.waitFor();
    expect((await fakeCalls(page, 'check_for_update')).length).toBe(2);
    await page.close();
  });
});
