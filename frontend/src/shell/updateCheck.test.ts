import { describe, expect, it } from 'vitest';
import { createUpdateCheck, type UpdateInfo } from './updateCheck';

const info = (available: boolean): UpdateInfo =>
  ({ available, version: available ? '1.3.0' : null, currentVersion: '1.2.9', notes: null });

describe('silent update check', () => {
  it.each([
    ['an available update is offered', () => Promise.resolve(info(true)), '1.3.0'],
    ['no update offers nothing', () => Promise.resolve(info(false)), null],
    ['a failure offers nothing', () => Promise.reject('Download request failed with status: 500'), null],
  ])('%s', async (_what, answer, version) => {
    const check = createUpdateCheck(answer);
    await check.run();
    expect(check.offer()?.version ?? null).toBe(version);
  });

  it('asks once per launch', async () => {
    let asked = 0;
    const check = createUpdateCheck(async () => {
      asked++;
      return info(true);
    });
    let told = 0;
    check.subscribe(() => told++);
    await check.run();
    await check.run();
    expect([asked, told]).toEqual([1, 1]);
  });
});
