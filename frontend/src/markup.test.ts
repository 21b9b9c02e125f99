// The page can call file-writing commands, so nothing from outside (library
// SVGs, release notes, font names, traces) may ever become markup: the front
// end builds its DOM from text nodes and images only.
import fs from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';

function sources(dir: string): string[] {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const full = path.join(dir, e.name);
    if (e.isDirectory()) return sources(full);
    return /\.(ts|tsx)$/.test(e.name) && !e.name.endsWith('.test.ts') ? [full] : [];
  });
}

describe('markup', () => {
  it('is never built from strings', () => {
    const pattern = /dangerouslySetInnerHTML|\.innerHTML|\.outerHTML|insertAdjacentHTML|document\.write|createContextualFragment/;
    const offenders = sources(path.join(import.meta.dirname)).filter((f) => pattern.test(fs.readFileSync(f, 'utf8')));
    expect(offenders).toEqual([]);
  });
});
