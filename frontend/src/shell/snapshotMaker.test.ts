import { describe, expect, it } from 'vitest';
import { hasContent } from './snapshotContent';
import { type SnapshotAnswer, type SnapshotRequest, snapshotPreparer } from './snapshotMaker';

const FULL = '{"layers":[{"objects":[{}]}]}';
const EMPTY = '{"layers":[]}';

/** A worker that answers as the snapshot worker does, in the order it is told. */
class FakeWorker {
  onmessage: ((e: MessageEvent<SnapshotAnswer>) => void) | null = null;
  onerror: ((e: ErrorEvent) => void) | null = null;
  asked: SnapshotRequest[] = [];
  postMessage(m: SnapshotRequest) { this.asked.push(m); }
  answer(k: number) {
    const { id, json } = this.asked[k];
    const content = hasContent(json);
    this.onmessage?.({ data: { id, content, doc: content ? new Blob([json], { type: 'text/plain' }) : null } } as MessageEvent);
  }
}

describe('snapshot preparation', () => {
  it('matches each answer to its text, whatever the order', async () => {
    const worker = new FakeWorker();
    let started = 0;
    const prepare = snapshotPreparer(() => { started++; return worker; });
    const a = prepare(FULL), b = prepare(EMPTY);
    worker.answer(1);
    worker.answer(0);
    const [ra, rb] = await Promise.all([a, b]);
    expect(ra.content).toBe(true);
    expect(await (ra.doc as Blob).text()).toBe(FULL);
    expect(rb).toEqual({ content: false, doc: EMPTY });
    expect(started).toBe(1);
  });

  it('prepares in place once the worker fails, answering what was waiting', async () => {
    const worker = new FakeWorker();
    const prepare = snapshotPreparer(() => worker);
    const waiting = prepare(FULL);
    worker.onerror?.({} as ErrorEvent);
    expect(await waiting).toEqual({ content: true, doc: FULL });
    expect(await prepare(EMPTY)).toEqual({ content: false, doc: EMPTY });
    expect(worker.asked).toHaveLength(1);
  });

  it('prepares in place when no worker can be started', async () => {
    const prepare = snapshotPreparer(() => { throw new Error('no workers here'); });
    expect(await prepare(FULL)).toEqual({ content: true, doc: FULL });
  });
});
