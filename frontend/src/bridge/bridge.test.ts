import { afterEach, describe, expect, it } from 'vitest';
import { readBinaryFile, takePendingOpenFiles } from './commands';
import { subscribe, subscription } from './events';
import { installFakeIpc } from './fakeIpc';
import { failureText, invoke, invokePlugin, pluginCommand } from './invoke';
import { setIpc, type KvIpc } from './ipc';
import { openDialog, readFile } from './plugins';

function fake(config: Parameters<typeof installFakeIpc>[1] = {}) {
  const target: Record<string, unknown> = {};
  const handle = installFakeIpc(target, config);
  setIpc(target.__KV_IPC__ as KvIpc);
  return handle;
}

const settle = () => new Promise((r) => setTimeout(r, 0));

afterEach(() => setIpc(null));

describe('invoke', () => {
  it('sends an empty object when there are no arguments', async () => {
    const f = fake({ answers: { take_pending_open_files: ['/a.svg'] } });
    expect(await takePendingOpenFiles()).toEqual(['/a.svg']);
    expect(await invoke('app_version')).toBe('1.2.9');
    expect(f.calls().map((c) => c.args)).toEqual([{}, {}]);
  });

  it('passes a native rejection through unchanged', async () => {
    const sentence = 'Could not read /x/y.kv: No such file or directory (os error 2)';
    fake({ failures: { read_text_file: sentence } });
    await expect(invoke('read_text_file', { path: '/x/y.kv' })).rejects.toBe(sentence);
  });

  it('answers by the call\'s arguments, falling back to the plain answer', async () => {
    fake({
      answers: { printer_capabilities: { papers: [] } },
      answersBy: { printer_capabilities: [
        { args: { printer: 'Office' }, value: { papers: ['a4'] } },
        { args: { printer: 'Gone' }, value: 'Couldn\'t open printer', fail: true },
      ] },
    });
    expect(await invoke('printer_capabilities', { printer: 'Office' })).toEqual({ papers: ['a4'] });
    expect(await invoke('printer_capabilities', { printer: 'Lab' })).toEqual({ papers: [] });
    await expect(invoke('printer_capabilities', { printer: 'Gone' })).rejects.toBe('Couldn\'t open printer');
  });

  it('names plugin commands "plugin:" + group + "|" + command', async () => {
    const f = fake();
    expect(pluginCommand('dialog', 'open')).toBe('plugin:dialog|open');
    await invokePlugin('opener', 'open_url', { url: 'https://example.org' });
    expect(f.calls()[0].cmd).toBe('plugin:opener|open_url');
  });

  it('rejects when no shell is injected', async () => {
    await expect(invoke('app_version')).rejects.toBe('The desktop shell is not available.');
  });
});

describe('failureText', () => {
  it.each([
    ['Nothing to send.', 'Nothing to send.'],
    [new Error('unit: expected "in" or "mm"'), 'unit: expected "in" or "mm"'],
    [{ message: 'from an object' }, 'from an object'],
    [42, '42'],
    [null, 'null'],
  ])('%o -> %s', (failure, text) => {
    expect(failureText(failure)).toBe(text);
  });
});

describe('byte answers', () => {
  it.each([
    ['a list of numbers', [1, 2, 255]],
    ['a byte buffer', new Uint8Array([1, 2, 255]).buffer],
    ['a byte array', new Uint8Array([1, 2, 255])],
  ])('%s becomes the same byte array', async (_what, answer) => {
    fake({ answers: { read_binary_file: answer, 'plugin:fs|read_file': answer } });
    expect(Array.from(await readBinaryFile('/a.pdf'))).toEqual([1, 2, 255]);
    expect(Array.from(await readFile('/a.png'))).toEqual([1, 2, 255]);
  });

  it('refuses a URL that is not a file URL before calling', async () => {
    const f = fake();
    await expect(readFile('https://example.org/a.png')).rejects.toBe('Must be a file URL.');
    await readFile('file:///tmp/a.png');
    expect(f.calls().map((c) => c.args?.path)).toEqual(['file:///tmp/a.png']);
  });
});

describe('dialogs', () => {
  it('sends the options frozen and answers null when cancelled', async () => {
    const f = fake({ answers: { 'plugin:dialog|open': null } });
    expect(await openDialog({ filters: [{ name: 'SVG', extensions: ['svg'] }] })).toBeNull();
    expect(f.calls()[0].args).toEqual({ options: { filters: [{ name: 'SVG', extensions: ['svg'] }] } });
  });
});

describe('subscribe', () => {
  it('listens with the callback id and unsubscribes locally, then natively', async () => {
    const f = fake();
    const seen: unknown[] = [];
    const un = await subscribe('app-close-requested', (e) => seen.push(e.payload));
    expect(f.calls('plugin:event|listen')[0].args).toEqual({
      event: 'app-close-requested', target: { kind: 'Any' }, handler: 1,
    });
    expect(f.emit('app-close-requested', 7)).toBe(1);
    await un();
    expect(f.emit('app-close-requested', 8)).toBe(0);
    expect(seen).toEqual([7]);
    expect(f.calls('plugin:event|unlisten')[0].args).toEqual({ event: 'app-close-requested', eventId: 1 });
  });

  it('a teardown before the confirmation ends the subscription when it arrives', async () => {
    const f = fake({ holdListens: true });
    const seen: unknown[] = [];
    let ready = false;
    const teardown = subscription('open-files', (e) => seen.push(e.payload), { onReady: () => { ready = true; } });
    teardown();
    await settle();
    expect(f.calls('plugin:event|unlisten')).toHaveLength(0);
    f.releaseListens();
    await settle();
    expect(f.calls('plugin:event|unlisten').map((c) => c.args)).toEqual([{ event: 'open-files', eventId: 1 }]);
    expect(ready).toBe(false);
    f.emit('open-files', ['/a']);
    expect(seen).toEqual([]);
  });

  it('a teardown after the confirmation ends the subscription at once', async () => {
    const f = fake();
    let ready = false;
    const teardown = subscription('update://progress', () => {}, { onReady: () => { ready = true; } });
    await settle();
    expect(ready).toBe(true);
    expect(f.listeners('update://progress')).toBe(1);
    teardown();
    await settle();
    expect(f.listeners('update://progress')).toBe(0);
    expect(f.calls('plugin:event|unlisten')).toHaveLength(1);
  });

  it('reports a subscription that cannot be set up', async () => {
    fake({ failures: { 'plugin:event|listen': 'event plugin missing' } });
    let failure: unknown;
    subscription('open-files', () => {}, { onError: (e) => { failure = e; } });
    await settle();
    expect(failure).toBe('event plugin missing');
  });
});
