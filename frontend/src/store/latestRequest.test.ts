import { describe, expect, it } from 'vitest';
import { createStandInEngine } from '../engine/standIn';
import { docJson, NewestRequest, projectText, type KeyedResult } from './latestRequest';

function held<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => { resolve = res; reject = rej; });
  return { promise, resolve, reject };
}
const settle = () => new Promise((r) => setTimeout(r, 0));

describe('NewestRequest', () => {
  it('delivers only the newest answer, whatever order the answers come in', async () => {
    const got: KeyedResult<string>[] = [];
    const req = new NewestRequest<string>((r) => got.push(r));
    const a = held<string>(), b = held<string>();
    req.start('a', () => a.promise);
    req.start('b', () => b.promise);
    b.resolve('B');
    await settle();
    a.resolve('A');
    await settle();
    expect(got.map((r) => r.ok && r.value)).toEqual(['B']);
    expect(req.running).toBe(false);
    expect(req.lastFinishedKey).toBe('b');
    expect(req.due('b')).toBe(false);
    expect(req.due('a')).toBe(true);
  });

  it('records a failed key so it is not retried, and an older failure changes nothing', async () => {
    const got: KeyedResult<string>[] = [];
    const req = new NewestRequest<string>((r) => got.push(r));
    const a = held<string>(), b = held<string>();
    req.start('a', () => a.promise);
    req.start('b', () => b.promise);
    a.reject(new Error('old'));
    b.reject(new Error('new'));
    await settle();
    expect(got).toHaveLength(1);
    expect(got[0].ok).toBe(false);
    expect(req.due('b')).toBe(false);
    expect(req.hasFailed('a')).toBe(false);
    expect(req.due('a')).toBe(true);
  });

  it('drops a disowned answer and stops counting it as running', async () => {
    const got: KeyedResult<number>[] = [];
    const req = new NewestRequest<number>((r) => got.push(r));
    const a = held<number>();
    req.start('a', () => a.promise);
    expect(req.running).toBe(true);
    req.disown();
    expect(req.running).toBe(false);
    a.resolve(1);
    await settle();
    expect(got).toEqual([]);
    expect(req.lastFinishedKey).toBeNull();
  });

  it('measures the time taken by the answer it delivers', async () => {
    let t = 1000;
    const got: KeyedResult<number>[] = [];
    const req = new NewestRequest<number>((r) => got.push(r), () => t);
    const a = held<number>();
    req.start('k', () => a.promise);
    t = 3500;
    a.resolve(7);
    await settle();
    expect(got[0]).toEqual({ ok: true, value: 7, key: 'k', seconds: 2.5 });
  });
});

describe('docJson', () => {
  it('writes the text again only after the engine changed, whoever asks', async () => {
    const editor = createStandInEngine().createEditor(100, 100);
    let writes = 0;
    const toJson = editor.toJsonCompact.bind(editor);
    editor.toJsonCompact = () => (writes++, toJson());
    const empty = docJson(editor);
    expect(docJson(editor)).toBe(empty);
    expect(projectText(editor).content).toBe(false);
    expect(writes).toBe(1);
    editor.addRect(1, 2, 3, 4);
    const one = docJson(editor);
    expect(one).not.toBe(empty);
    expect(projectText(editor).content).toBe(true);
    expect(JSON.parse(await one.text())).toEqual(JSON.parse(editor.toJson()));
    expect(writes).toBe(2);
    editor.addRect(5, 6, 7, 8);
    expect(docJson(editor)).not.toBe(one);
    expect(writes).toBe(3);
  });
});
