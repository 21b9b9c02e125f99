// The shell lets the page reach a handful of its plugin commands; everything
// else is refused at run time. This keeps the source honest about it: only
// the seven calls the shell grants and the front end needs, no page boxes
// (the shell answers them natively or not at all), and no link that would
// open a second window.
import fs from 'node:fs';
import path from 'node:path';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeIpc } from './bridge/fakeIpc';
import { setIpc, type KvIpc } from './bridge/ipc';
import { openOutside, readFile } from './bridge/plugins';

const allowed = [
  'plugin:dialog|open',
  'plugin:dialog|save',
  'plugin:fs|read_file',
  'plugin:opener|open_url',
  'plugin:app|version',
  'plugin:event|listen',
  'plugin:event|unlisten',
];

function sources(dir: string): string[] {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const full = path.join(dir, e.name);
    if (e.isDirectory()) return sources(full);
    return /\.(ts|tsx)$/.test(e.name) && !/\.test\.tsx?$/.test(e.name) ? [full] : [];
  });
}

const root = import.meta.dirname;

/** Source text without whole-line comments (they may name what they forbid). */
function code(file: string): string {
  return fs
    .readFileSync(file, 'utf8')
    .split('\n')
    .filter((line) => !/^\s*(\/\/|\*|\/\*)/.test(line))
    .join('\n');
}

/** Plugin keys a file names: literal keys and invokePlugin('group', 'command'). */
function pluginKeys(text: string): string[] {
  const keys = [...text.matchAll(/['"`](plugin:[A-Za-z0-9_-]+\|[A-Za-z0-9_-]+)['"`]/g)].map((m) => m[1]);
  for (const m of text.matchAll(/\b(?:invokePlugin|pluginCommand)(?:<[^>(]*>)?\(\s*([^,)]*),\s*([^,)]*)/g)) {
    const [group, command] = [m[1].trim(), m[2].trim()];
    const literal = /^'([^']*)'$/;
    const g = literal.exec(group)?.[1];
    const c = literal.exec(command)?.[1];
    // A key built from variables cannot be checked here, so it counts as unknown.
    keys.push(g !== undefined && c !== undefined ? `plugin:${g}|${c}` : `plugin:${group}|${command}`);
  }
  return keys;
}

/** Calls of the page's own boxes and window.open; a local function of the same name is not one. */
function pageBoxCalls(text: string): string[] {
  const found: string[] = [];
  for (const name of ['alert', 'confirm', 'prompt']) {
    if (new RegExp(`\\b(?:window|globalThis|self)\\s*\\.\\s*${name}\\s*\\(`).test(text)) found.push(`window.${name}(`);
    const declared = new RegExp(`\\b(?:function|const|let|var)\\s+${name}\\b|[(,]\\s*${name}\\s*[:,)=?]`).test(text);
    if (!declared && new RegExp(`(?<![\\w$.])${name}\\s*\\(`).test(text)) found.push(`${name}(`);
  }
  if (/\b(?:window|globalThis|self)\s*\.\s*open\s*\(/.test(text)) found.push('window.open(');
  if (/target\s*[=:]\s*\{?\s*['"]_blank['"]/.test(text)) found.push('target="_blank"');
  return found;
}

describe('the rule itself', () => {
  it.each([
    ["invokePlugin('fs', 'read_file', {})", ['plugin:fs|read_file']],
    ["invokePlugin<string>('app', 'version')", ['plugin:app|version']],
    ["invoke('plugin:window|set_size', {})", ['plugin:window|set_size']],
    ['invokePlugin(group, name)', ['plugin:group|name']],
    ["invoke('read_text_file', { path })", []],
  ])('%s names %o', (text, keys) => {
    expect(pluginKeys(text)).toEqual(keys);
  });

  it.each([
    ["alert('x')", ['alert(']],
    ["window.confirm('sure?')", ['window.confirm(']],
    ['const go = await prompt(tool)', ['prompt(']],
    ['async function run(prompt: Ask) { await prompt(tool); }', []],
    ['const confirm = () => true; confirm();', []],
    ['await confirmClose(); store.alert(x); openUrl(u)', []],
    ["window.open('https://example.org')", ['window.open(']],
    ['<a href={u} target="_blank">', ['target="_blank"']],
    ["a.target = '_blank'", ['target="_blank"']],
  ])('%s finds %o', (text, found) => {
    expect(pageBoxCalls(text)).toEqual(found);
  });
});

describe('plugin calls in the front end', () => {
  const files = sources(root);

  it('are only the seven the shell grants', () => {
    const unknown = files.flatMap((f) =>
      pluginKeys(code(f))
        .filter((k) => !allowed.includes(k))
        .map((k) => `${path.relative(root, f)}: ${k}`),
    );
    // invoke.ts builds the key from its arguments; its callers are checked.
    expect(unknown.filter((u) => !u.startsWith(`bridge${path.sep}invoke.ts:`))).toEqual([]);
  });

  it('never use the page boxes, window.open or a new-window link', () => {
    const offenders = files.flatMap((f) => pageBoxCalls(code(f)).map((c) => `${path.relative(root, f)}: ${c}`));
    expect(offenders).toEqual([]);
  });
});

describe('readFile and openOutside', () => {
  afterEach(() => {
    setIpc(null);
    vi.restoreAllMocks();
  });

  function fake(config: Parameters<typeof installFakeIpc>[1] = {}) {
    const target: Record<string, unknown> = {};
    const handle = installFakeIpc(target, config);
    setIpc(target.__KV_IPC__ as KvIpc);
    return handle;
  }

  it.each(['data:x', 'blob:https://x/1', 'mailto:a@b.c', 'https://example.org/a.png', new URL('https://x/a.png')])(
    'readFile(%s) rejects with "Must be a file URL." without a call',
    async (url) => {
      const f = fake();
      await expect(readFile(url)).rejects.toBe('Must be a file URL.');
      expect(f.calls()).toEqual([]);
    },
  );

  it.each(['/tmp/a b.png', 'file:///tmp/a%20b.png', new URL('file:///tmp/a.png'), 'pictures/c:d.png'])(
    'readFile(%s) goes to the shell',
    async (p) => {
      const f = fake({ answers: { 'plugin:fs|read_file': [7] } });
      expect(Array.from(await readFile(p))).toEqual([7]);
      expect(f.calls().map((c) => c.cmd)).toEqual(['plugin:fs|read_file']);
    },
  );

  it('openOutside sends the URL alone and logs a refusal instead of rejecting', async () => {
    const refusal = 'Not allowed to open url file:///etc/passwd';
    const f = fake({ failures: { 'plugin:opener|open_url': refusal } });
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    await openOutside('file:///etc/passwd');
    expect(f.calls().map((c) => [c.cmd, c.args])).toEqual([
      ['plugin:opener|open_url', { url: 'file:///etc/passwd', with: undefined }],
    ]);
    expect(warn.mock.calls[0]).toContain(refusal);
  });
});
