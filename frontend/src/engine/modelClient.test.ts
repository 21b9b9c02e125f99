import { describe, expect, it } from 'vitest';
import { ModelClient, WORKER_FAILED, type WorkerLike } from './modelClient';
import { FakeWorker as BaseWorker } from './fakeWorker';
import type { ModelAnswer, ModelRequest } from './modelMessages';

class FakeWorker extends BaseWorker<ModelRequest, ModelAnswer> implements WorkerLike {
  drawing(id: number) {
    this.answer({ type: 'drawing', id, contours: [], silhouette: [], ms: id });
  }
  sent() {
    return this.posted.map((p) => [p.message.type, 'id' in p.message ? p.message.id : undefined]);
  }
}

function setup() {
  const workers: FakeWorker[] = [];
  const client = new ModelClient(() => {
    const w = new FakeWorker();
    workers.push(w);
    return w;
  });
  return { client, workers };
}

const settled = <T,>(p: Promise<T>) => p.then((v) => ({ value: v }), (e: Error) => ({ error: e.message }));

describe('ModelClient', () => {
  it('starts the worker on first use, numbers requests from 1 and hands the bytes over', async () => {
    const { client, workers } = setup();
    expect(workers).toHaveLength(0);
    const bytes = new Uint8Array([1, 2, 3]);
    const loaded = client.load(bytes, 'stl');
    expect(workers).toHaveLength(1);
    const [{ message, transfer }] = workers[0].posted;
    expect(message).toMatchObject({ type: 'load', id: 1, format: 'stl' });
    expect(transfer).toEqual([(message as { bytes: ArrayBuffer }).bytes]);
    expect(new Uint8Array((message as { bytes: ArrayBuffer }).bytes)).toEqual(new Uint8Array([1, 2, 3]));
    const info = { triangles: 12, vertices: 8, watertight: true, size: { x: 1, y: 1, z: 1 } };
    workers[0].answer({ type: 'loaded', id: 1, info });
    expect(await loaded).toEqual(info);
  });

  it('keeps one render in flight and only the newest queued', async () => {
    const { client, workers } = setup();
    const first = settled(client.render({ lines: 1 }));
    const second = settled(client.render({ lines: 2 }));
    const third = settled(client.render({ lines: 3 }));
    const w = workers[0];
    expect(w.sent()).toEqual([['render', 1]]);
    expect(client.rendering).toBe(true);
    expect(await second).toEqual({ value: null });
    w.drawing(1);
    expect(await first).toEqual({ value: { contours: [], silhouette: [], ms: 1 } });
    expect(w.sent()).toEqual([['render', 1], ['render', 3]]);
    expect((w.posted[1].message as { params: unknown }).params).toEqual({ lines: 3 });
    w.drawing(3);
    expect(await third).toEqual({ value: { contours: [], silhouette: [], ms: 3 } });
    expect(client.rendering).toBe(false);
    // Idle again: the next render goes straight out.
    void client.render({});
    expect(w.sent().at(-1)).toEqual(['render', 4]);
  });

  it('rejects a failed request with the engine sentence and sends the queued render after it', async () => {
    const { client, workers } = setup();
    const load = settled(client.load(new Uint8Array([0]), 'ply'));
    const render = settled(client.render({}));
    const queued = settled(client.render({ lines: 9 }));
    const w = workers[0];
    w.answer({ type: 'error', id: 1, message: 'The PLY file has no format line.' });
    expect(await load).toEqual({ error: 'The PLY file has no format line.' });
    w.answer({ type: 'error', id: 2, message: 'bad record' });
    expect(await render).toEqual({ error: 'bad record' });
    expect(w.sent()).toEqual([['load', 1], ['render', 2], ['render', 3]]);
    w.drawing(3);
    expect(await queued).toMatchObject({ value: { ms: 3 } });
  });

  it('rejects everything waiting when the worker fails, then starts a new one', async () => {
    for (const [message, expected] of [[undefined, WORKER_FAILED], ['out of memory', 'out of memory']] as const) {
      const { client, workers } = setup();
      const a = settled(client.load(new Uint8Array([0]), 'obj'));
      const b = settled(client.render({}));
      const c = settled(client.render({}));
      workers[0].onerror?.({ message } as ErrorEvent);
      expect(await Promise.all([a, b, c])).toEqual([{ error: expected }, { error: expected }, { error: expected }]);
      expect(workers[0].terminated).toBe(true);
      void client.render({});
      expect(workers).toHaveLength(2);
      expect(workers[1].sent()).toEqual([['render', 4]]);
    }
  });

  it('closing ends the worker and gives every waiting caller null', async () => {
    const { client, workers } = setup();
    const a = settled(client.render({}));
    const b = settled(client.render({}));
    client.close();
    expect(workers[0].terminated).toBe(true);
    expect(await Promise.all([a, b])).toEqual([{ value: null }, { value: null }]);
    // A late answer from the ended worker changes nothing.
    workers[0].drawing(1);
    expect(client.rendering).toBe(false);
  });
});
