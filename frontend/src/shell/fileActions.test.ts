import { describe, expect, it } from 'vitest';
import { type FileAction, fileActionText } from './FileErrorDialog';
import { fileKind } from './files';

describe('file error titles', () => {
  it.each<[FileAction, string]>([
    [{ kind: 'open', path: 'C:\\Users\\ann\\sign.kv' }, 'open \u201csign.kv\u201d'],
    [{ kind: 'open' }, 'open that file'],
    [{ kind: 'import', path: '/tmp/logo.svg', filter: 'SVG' }, 'import \u201clogo.svg\u201d'],
    [{ kind: 'import', filter: 'Adobe Illustrator' }, 'import that Adobe Illustrator file'],
    [{ kind: 'save' }, 'save that file'],
    [{ kind: 'export', format: 'png' }, 'export PNG'],
    [{ kind: 'exportFor', preset: 'Laser cutter (DXF)' }, 'export for Laser cutter (DXF)'],
    [{ kind: 'report' }, 'save the process report'],
  ])('%o -> %s', (action, text) => {
    expect(fileActionText(action)).toBe(text);
  });
});

describe('fileKind', () => {
  it.each([
    ['/a/b/Sign.KV', 'kv'], ['C:\\x\\logo.svg', 'svg'], ['/a.b/noext', ''], ['/a/.hidden', ''], ['/a/b.tar.pdf', 'pdf'],
  ])('%s -> %j', (path, kind) => {
    expect(fileKind(path)).toBe(kind);
  });
});
