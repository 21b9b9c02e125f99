// What an import worker does, on the real engine module under node: the
// project text it answers is the document the engine's own importer makes,
// and an engine that runs out of the memory it is allowed answers the
// memory sentence without touching any other engine instance.
import fs from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { bindModule } from './binding';
import type { Editor, Engine } from './editor';
import { TOO_MUCH_MEMORY, type ImportKind } from './importMessages';
import { runImport } from './importRun';
import { capEngineMemory } from './loader';
import { byteLength, type ProjectBytes } from './projectBytes';
import { loadProjectText } from './sliceLoad';
import { engineModuleDir, loadModule } from './testModule';

const dir = engineModuleDir;
const FIXTURES = path.join(import.meta.dirname, '../../../zarvik-editor/tests/fixtures/import');

async function freshEngine(): Promise<Engine> {
  return bindModule(await loadModule(dir as string));
}

const LINE_DXF = ['0', 'SECTION', '2', 'ENTITIES', '0', 'LINE', '8', '0', '10', '0', '20', '0', '11', '10', '21', '5',
  '0', 'ENDSEC', '0', 'EOF', ''].join('\n');

function loadDirectly(editor: Editor, kind: ImportKind, content: string | Uint8Array, name: string): void {
  if (typeof content === 'string') {
    if (kind === 'svg') editor.loadSvg(content, 96, true, name);
    else editor.loadDxf(content, name);
  } else if (kind === 'pdf') editor.loadPdf(content, name);
  else if (kind === 'eps') editor.loadEps(content, name);
  else editor.loadAi(content, name);
}

/** An SVG of `count` small closed paths: a drawing that needs tens of megabytes to import. */
function manyPaths(count: number): string {
  const paths: string[] = [];
  for (let i = 0; i < count; i++) paths.push(`<path d="M${i % 200} ${Math.floor(i / 200)}h0.5v0.5h-0.5z"/>`);
  return `<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200">${paths.join('')}</svg>`;
}

describe.skipIf(!dir)('an import worker\'s run on the engine module', () => {
  it.each<[string, ImportKind, () => string | Uint8Array]>([
    ['an SVG', 'svg', () => fs.readFileSync(path.join(FIXTURES, 'drawing.svg'), 'utf8')],
    ['a DXF', 'dxf', () => LINE_DXF],
    ['a two-page PDF', 'pdf', () => new Uint8Array(fs.readFileSync(path.join(FIXTURES, 'two_pages.pdf')))],
    ['an EPS', 'eps', () => new Uint8Array(fs.readFileSync(path.join(FIXTURES, 'cairo.eps')))],
    ['an Illustrator file (PDF inside)', 'ai', () => new Uint8Array(fs.readFileSync(path.join(FIXTURES, 'cairo.pdf')))],
  ])('answers for %s the project the engine\'s importer makes', async (_, kind, content) => {
    const engine = await freshEngine();
    const direct = engine.createEditor(1152, 1152);
    loadDirectly(direct, kind, content(), 'drawing');
    const c = content();
    const answer = runImport(engine, { kind, content: typeof c === 'string' ? c : c.slice().buffer as ArrayBuffer,
      fileName: 'drawing', width: 1152, height: 1152, svgDpi: 96, fitArtboard: true });
    expect(answer.type).toBe('imported');
    const page = engine.createEditor(1152, 1152);
    page.loadJsonBytes((answer as { project: ProjectBytes }).project);
    expect(page.toJson()).toBe(direct.toJson());
    expect(page.sheetNames()).toEqual(direct.sheetNames());
  });

  it('hands a large drawing over in pieces, which the page reads in slices as the drawing the importer made', async () => {
    const engine = await freshEngine();
    const svg = manyPaths(6_000);
    const direct = engine.createEditor(300, 300);
    loadDirectly(direct, 'svg', svg, 'many.svg');
    const answer = runImport(engine, { kind: 'svg', content: svg, fileName: 'many.svg', width: 300, height: 300,
      svgDpi: 96, fitArtboard: true });
    expect(answer.type).toBe('imported');
    const pieces = (answer as unknown as { project: Uint8Array[] }).project;
    expect(pieces.length).toBeGreaterThan(2);
    expect(byteLength(pieces)).toBe(direct.toJsonCompact().length);
    const page = engine.createEditor(300, 300);
    await loadProjectText(page, pieces);
    expect(page.toJson()).toBe(direct.toJson());
    // The first step is the drawing: an edit undoes back to it.
    const id = page.objectsInRect(-1e9, -1e9, 1e9, 1e9, false)[0];
    page.translateObject(id, 5, 5);
    page.commit();
    expect(page.undo()).toBe(true);
    expect(page.toJson()).toBe(direct.toJson());
  });

  // A DXF block that places itself: its references end at the nesting bound.
  const selfPlaced = ['0', 'SECTION', '2', 'BLOCKS', '0', 'BLOCK', '2', 'S', '10', '0', '20', '0', '0', 'LINE', '10', '0',
    '20', '0', '11', '1', '21', '0', '0', 'INSERT', '2', 'S', '10', '1', '20', '0', '0', 'ENDBLK', '0', 'ENDSEC', '0',
    'SECTION', '2', 'ENTITIES', '0', 'INSERT', '2', 'S', '10', '0', '20', '0', '0', 'ENDSEC', '0', 'EOF', ''].join('\n');
  // SVG uses of uses, ten wide and six deep, past the reader's cap on what uses draw.
  const usesOfUses = (() => {
    let defs = '<g id="w0"/>';
    for (let level = 1; level <= 6; level++)
      defs += `<g id="w${level}">${`<use href="#w${level - 1}"/>`.repeat(10)}</g>`;
    return `<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><defs>${defs}</defs>` +
      '<rect width="5" height="5"/><use href="#w6"/></svg>';
  })();
  const oneRect = '<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="5" height="5"/></svg>';
  it.each<[ImportKind, string, string]>([
    ['dxf', selfPlaced, LINE_DXF],
    ['svg', usesOfUses, oneRect],
  ])('answers the note of a %s file the importer read only in part, and none for a whole one', async (kind, part,
    whole) => {
    const engine = await freshEngine();
    const run = (content: string) => runImport(engine, { kind, content, fileName: `part.${kind}`, width: 100,
      height: 100, svgDpi: 96, fitArtboard: false });
    const answer = run(part);
    expect(answer.type).toBe('imported');
    expect((answer as { note?: string }).note).toMatch(/^The file was imported only in part/);
    expect(run(whole)).not.toHaveProperty('note');
  });

  it('answers the engine\'s own sentence for a file it cannot read', async () => {
    const answer = runImport(await freshEngine(), { kind: 'dxf', content: 'shopping list', fileName: 'notes.dxf',
      width: 100, height: 100, svgDpi: 96, fitArtboard: false });
    expect(answer).toEqual({ type: 'failed', message: 'Not a readable DXF file.' });
  });

  it('an engine out of its allowed memory answers the memory sentence; another engine edits on', async () => {
    const page = await freshEngine();
    const tab = page.createEditor(300, 300);
    const id = tab.addRect(10, 10, 20, 20);
    const worker = await freshEngine();
    const uncap = capEngineMemory(48 * 1024 * 1024);
    let answer;
    try {
      answer = runImport(worker, { kind: 'svg', content: manyPaths(40_000), fileName: 'huge.svg', width: 300,
        height: 300, svgDpi: 96, fitArtboard: false });
    } finally {
      uncap();
    }
    expect(answer).toEqual({ type: 'failed', message: TOO_MUCH_MEMORY });
    // The other engine is untouched (the aborted one ends with its worker).
    tab.translateObject(id, 5, 0);
    expect(Array.from(tab.objectBounds(id) ?? [])).toEqual([15, 10, 35, 30]);
    expect(tab.objectSummaries()).toHaveLength(1);
  });
});
