import { afterEach, expect, it } from 'vitest';
import { installFakeIpc } from '../../bridge/fakeIpc';
import { packToolpath } from '../../bridge/packToolpath';
import { type KvIpc, setIpc } from '../../bridge/ipc';
import { sharedPlotPreview } from './sharedPreview';

afterEach(() => setIpc(null));

const ask = (docJson: string, options: Record<string, unknown> = { rotate: 'none' }, only: number[] | null = null) =>
  sharedPlotPreview({ docJson, options, only });

it('joins a request in flight only for the same text, options and objects; answered requests are not kept', async () => {
  const target: Record<string, unknown> = {};
  const fake = installFakeIpc(target, { hold: ['plot_preview'] }, packToolpath);
  setIpc(target.__KV_IPC__ as KvIpc);
  const first = ask('{"a":1}');
  const joined = ask('{"a":1}');
  // Each of these differs from the first in one part of the question.
  ask('{"a":2}');
  ask('{"a":2}', { rotate: 'cw90' });
  ask('{"a":2}', { rotate: 'cw90' }, [1]);
  const held = fake.pending();
  expect(held.map((p) => p.args?.docJson)).toEqual(['{"a":1}', '{"a":2}', '{"a":2}', '{"a":2}']);
  fake.settle(held[0].id, true, { segments: [] });
  expect(await joined).toBe(await first);
  // The newest question is still open to join; once answered, it goes out afresh.
  const newest = ask('{"a":2}', { rotate: 'cw90' }, [1]);
  expect(fake.calls('plot_preview')).toHaveLength(4);
  fake.settle(held[3].id, true, { segments: [] });
  await newest;
  ask('{"a":2}', { rotate: 'cw90' }, [1]);
  expect(fake.calls('plot_preview')).toHaveLength(5);
});

it('a failure reaches every reader and frees the question', async () => {
  const target: Record<string, unknown> = {};
  const fake = installFakeIpc(target, { hold: ['plot_preview'] }, packToolpath);
  setIpc(target.__KV_IPC__ as KvIpc);
  const readers = [ask('{}'), ask('{}')];
  fake.settle(fake.pending()[0].id, false, 'The project could not be read.');
  for (const r of readers) await expect(r).rejects.toBe('The project could not be read.');
  ask('{}');
  expect(fake.calls('plot_preview')).toHaveLength(2);
});
