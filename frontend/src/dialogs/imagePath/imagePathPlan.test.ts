import { describe, expect, it } from 'vitest';
import {
  DEFAULT_HALFTONE_OPTIONS as D, defaultFamily, groupHint, halftoneRequest, imagePathHint, patternControls,
  rangeOf, seedFromText, selectionLabel, selectionOrigin, selectionRender, stampSource, type HalftoneOptions,
} from './imagePathPlan';
import { clampField } from '../vectorize/fields';

describe('selection render size', () => {
  it.each([
    ['a 10 px selection is drawn 16 times over', 10, 10, { margin: 8, scale: 16 }],
    ['a 2000 px one at its own size', 2000, 300, { margin: 120, scale: 1 }],
    ['between the two the budget is 1600 px', 400, 100, { margin: 24, scale: 1600 / 448 }],
    ['no size still counts as 1 px', 0, 0, { margin: 8, scale: 16 }],
  ])('%s', (_name, w, h, expected) => expect(selectionRender(w, h)).toEqual(expected));
});

describe('selection names', () => {
  it.each([
    [['Star'], 'selection: Star', 'Star'],
    [['A', 'B', 'C'], 'selection: A, B, C', '3 selected objects'],
    [['A', 'B', 'C', 'D', 'E'], 'selection: A, B, C and 2 more', '5 selected objects'],
  ])('%j', (names, origin, label) => {
    expect(selectionOrigin(names)).toBe(origin);
    expect(selectionLabel(names)).toBe(label);
  });
});

describe('stamp source', () => {
  const choice = { text: 'KORVA', family: 'DejaVu Sans', svgs: ['<svg/>'] };
  it.each([
    ['the text stamp sends its text and family only', { stamp: 'text' }, { text: 'KORVA', family: 'DejaVu Sans' }],
    ['the custom stamp sends the captured objects', { stamp: 'custom' }, { svgs: ['<svg/>'] }],
    ['a built-in stamp sends nothing', { stamp: 'star' }, {}],
    ['other patterns send nothing, whatever the stamp', { pattern: 'hatch', stamp: 'text' }, {}],
  ] as const)('%s', (_name, patch, expected) => {
    expect(stampSource({ ...D, ...patch } as HalftoneOptions, choice)).toEqual(expected);
  });
});

describe('request', () => {
  it('rounds the whole-number keys, adds the oversample for a selection and keys by input, options and source', () => {
    const o = { ...D, count: 2999.6, relax: 5.5, rngSeed: 7.2, spacing: 7.5, levels: 3.4 };
    const sel = halftoneRequest({ ids: [1, 2], tone: 'solid', oversample: 2.5 }, o, {});
    expect(sel.opts).toMatchObject({ count: 3000, relax: 6, rngSeed: 7, spacing: 7.5, levels: 3, oversample: 2.5 });
    const file = halftoneRequest({ path: '/a.png' }, o, {});
    expect('oversample' in file.opts).toBe(false);
    expect(JSON.parse(file.key)).toEqual({ input: { path: '/a.png' }, opts: file.opts, source: {} });
    expect(halftoneRequest({ path: '/a.png' }, o, { text: 'A', family: 'F' }).key).not.toBe(file.key);
  });

  it.each([
    ['12', 12], ['3.6', 4], ['-5', 0], ['abc', 0], ['', 0],
  ])('the arrangement %j is %d', (text, seed) => expect(seedFromText(text)).toBe(seed));

  it('clamps vexel layers from 2 and rounds whole-number fields after clamping', () => {
    expect(clampField(1, rangeOf('levels', 'vexel'))).toBe(2);
    expect(clampField(1, rangeOf('levels', 'hatch'))).toBe(1);
    expect(clampField(8.4, rangeOf('levels', 'hatch'))).toBe(8);
    expect(clampField(Number.NaN, rangeOf('gamma', 'hatch'))).toBe(0.1);
  });

  it('takes Helvetica where installed, else the first family', () => {
    expect(defaultFamily(['DejaVu Sans', 'Helvetica'])).toBe('Helvetica');
    expect(defaultFamily(['DejaVu Sans', 'Liberation Serif'])).toBe('DejaVu Sans');
    expect(defaultFamily([])).toBe('');
  });
});

describe('pattern controls', () => {
  const labels = (patch: Partial<HalftoneOptions>) => patternControls({ ...D, ...patch })
    .map((c) => ('label' in c ? c.label : c.type));
  it.each([
    [{}, ['Stamp', 'Layout', 'Smallest cell (px)', 'Largest cell (px)', 'Detail', 'Random rotation', 'Outlines']],
    [{ stamp: 'text', layout: 'grid' }, ['Stamp', 'stampText', 'family', 'Layout', 'Cell size (px)', 'Angle', 'Jitter',
      'Interleave rows', 'Random rotation', 'Outlines']],
    [{ layout: 'scatter' }, ['Stamp', 'Layout', 'Stamps', 'Relax', 'seed', 'Random rotation', 'Outlines']],
    [{ pattern: 'scribble' }, ['Spacing (px)', 'Loop radius (px)', 'Frequency', 'Link ends (one stroke)']],
    [{ pattern: 'spiral' }, ['Spacing (px)', 'Amplitude (px)', 'Frequency']],
    [{ pattern: 'cells' }, ['Cells', 'Relax', 'seed']],
    [{ pattern: 'dashes' }, ['Dots', 'Relax', 'Dash length (px)', 'Angle', 'Edge power', 'seed']],
    [{ pattern: 'tour' }, ['Dots', 'Relax', 'Untangle passes', 'seed']],
    [{ pattern: 'vexel', colors: true, fill: 'flat' }, ['Colors', 'Cut by color', 'Lightest layer is the paper',
      'Smoothing (px)', 'Smallest patch (px)', 'Fill', 'Outline each layer']],
    [{ pattern: 'vexel', fill: 'concentric' }, ['Layers', 'Cut by color', 'Lightest layer is the paper',
      'Smoothing (px)', 'Smallest patch (px)', 'Fill', 'Spacing (px)', 'Outline each layer']],
  ] as const)('%j', (patch, expected) => expect(labels(patch as Partial<HalftoneOptions>)).toEqual(expected));
});

describe('hints', () => {
  const hint = (key: string, patch: Partial<HalftoneOptions>) => imagePathHint(key, { o: { ...D, ...patch }, tone: 'solid', capturedStamps: 0 });
  it.each([
    ['levels', { pattern: 'density', levels: 4, spacing: 3 },
      '4 steps of density: the darkest areas get lines 3px apart, each step lighter doubles the gap, and the lightest drawn areas get them 24px apart.'],
    ['angle', { pattern: 'hatch', angle: 45, levels: 4 },
      'The first family of lines runs at 45\u00b0; each further level turns another 45\u00b0.'],
    ['jitter', { jitter: 0.3 }, 'Each stamp is nudged off its lattice point by up to 15% of a cell, at random.'],
    ['threshold', { threshold: 0.85 }, 'Areas lighter than 85% tone get nothing, so the pattern stays out of the light background.'],
    ['segments', { segments: 6000 },
      '6,000 steps in all, across every stroke, up to 200,000. The picture is drawn darkest-first, so a small budget is a rough sketch and a large one fills in.'],
    ['spread', { pattern: 'flow', spread: 4, spacing: 12 },
      'The lines open out to 4\u00d7 the spacing in the lightest areas: 48px, about 0.50in. Pure white gets no lines at all.'],
    ['count', { pattern: 'tree' }, 'How many dots the pattern is drawn through.'],
  ] as const)('%s', (key, patch, expected) => expect(hint(key, patch as Partial<HalftoneOptions>)).toBe(expected));

  it('every key of every group has words, and a key outside the group shows the group\u2019s first', () => {
    for (const pattern of ['shapes', 'hatch', 'scribble', 'sketch', 'flow', 'vexel', 'tour'] as const) {
      for (const group of ['source', 'pattern', 'controls', 'tone', 'insert', 'advanced'] as const) {
        expect(imagePathHint(groupHint(group, pattern, null), { o: { ...D, pattern }, tone: 'drawn', capturedStamps: 2 }))
          .not.toBe('');
      }
    }
    expect(groupHint('tone', 'hatch', 'spacing')).toBe('gamma');
    expect(groupHint('controls', 'hatch', 'spacing')).toBe('spacing');
  });
});
