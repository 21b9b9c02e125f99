// React's development double effects mount, tear down and mount again every
// component at once: subscriptions are torn down before the shell confirms
// them, which must neither leak a listener nor leave the close guard disarmed.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { fakeCall, fakeLog, pageSuite, settled } from './harness';

const suite = pageSuite({ development: true });

const CLOSE_EVENT = 'app-close-requested';

function armCalled(page: Page) {
  return page.waitForFunction(() => (window as unknown as { __KV_FAKE__: { log: { cmd: string }[] } })
    .__KV_FAKE__.log.some((e) => e.cmd === 'arm_close_guard'));
}

describe('development double effects', () => {
  it('end the first subscription with its id once confirmed and arm the guard once', async () => {
    const page = await suite.open({ fake: { holdListens: true } });
    await page.waitForSelector('.pm-project-tab');
    expect((await fakeLog(page)).filter((e) => e.cmd === 'arm_close_guard')).toEqual([]);
    await fakeCall(page, 'releaseListens');
    await armCalled(page);
    await settled(page);
    const log = await fakeLog(page);
    const listens = log.filter((e) => e.type === 'answer' && e.cmd === 'plugin:event|listen' &&
      e.args?.event === CLOSE_EVENT);
    const unlistens = log.filter((e) => e.type === 'call' && e.cmd === 'plugin:event|unlisten' &&
      e.args?.event === CLOSE_EVENT);
    expect(listens).toHaveLength(2);
    expect(unlistens.map((e) => e.args)).toEqual([{ event: CLOSE_EVENT, eventId: listens[0].value }]);
    const arms = log.filter((e) => e.type === 'call' && e.cmd === 'arm_close_guard');
    expect(arms.map((e) => e.args)).toEqual([{ armed: true }]);
    expect(await page.evaluate((event) =>
      (window as unknown as { __KV_FAKE__: { listeners: (e: string) => number } }).__KV_FAKE__.listeners(event),
    CLOSE_EVENT)).toBe(1);
    await page.close();
  });

  it('leave exactly one untitled tab', async () => {
    const page = await suite.open();
    await page.waitForSelector('.pm-project-tab');
    await armCalled(page);
    expect(await page.locator('.pm-project-tab').allTextContents()).toEqual(['Untitled 1']);
    const arms = (await fakeLog(page)).filter((e) => e.type === 'call' && e.cmd === 'arm_close_guard');
    expect(arms.map((e) => e.args)).toEqual([{ armed: true }]);
    await page.close();
  });
});
