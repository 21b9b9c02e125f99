import { describe, expect, it } from 'vitest';
import {
  DEFAULT_TRACE_OPTIONS, colorModeFor, groupHintKey, HINT_GROUPS, hintText, outlineSvg, presetIndexFor,
  QUALITY_PRESETS, traceRequest, workingSize, type HintContext,
} from './vectorizePlan';

describe('working size', () => {
  it.each([
    ['capped by the quality, then enlarged', 3000, 1000, 4, { long: 1000, factor: 4, longest: 4000 }],
    ['Full: the resample is held to 6000 px', 3000, 0, 4, { long: 3000, factor: 2, longest: 6000 }],
    ['a small image is not capped up', 300, 1000, 1.5, { long: 300, factor: 1.5, longest: 450 }],
    ['never shrunk below its own size', 8000, 0, 2, { long: 8000, factor: 1, longest: 8000 }],
  ])('%s', (_name, long, maxSize, resample, expected) => {
    expect(workingSize(long, maxSize, resample)).toEqual(expected);
  });
});

describe('quality slider', () => {
  const label = (maxSize: number) => QUALITY_PRESETS[presetIndexFor(maxSize)].label;
  it.each([
    [1000, 'Balanced'], [0, 'Full'], [1300, 'Balanced'], [1301, 'High'], [525, 'Draft'], [100, 'Draft'],
    [9000, 'Very high'], [5, 'Draft'],
  ])('maxSize %d shows %s', (maxSize, expected) => expect(label(maxSize)).toBe(expected));
});

describe('colour mode', () => {
  it.each([
    ['color', null, 'color'], ['binary', true, 'binary'], ['lines', false, 'centerline'],
    ['outline', true, 'alpha'], ['outline', false, 'white'], ['outline', null, 'white'],
  ] as const)('%s with transparency %s sends %s', (ui, transparent, mode) => {
    expect(colorModeFor(ui, transparent)).toBe(mode);
  });
});

describe('trace request', () => {
  it('sends whole numbers where the reader wants them and keys the request by path and options', () => {
    const opts = { ...DEFAULT_TRACE_OPTIONS, filterSpeckle: 4.5, cornerThreshold: 62.5, accuracy: 0.25, offset: Number.NaN };
    const a = traceRequest('/img/a.png', opts, 'outline', true);
    expect(a.opts).toMatchObject({ filterSpeckle: 5, cornerThreshold: 63, accuracy: 0.25, colorMode: 'alpha' });
    expect('offset' in a.opts).toBe(false);
    expect(JSON.parse(a.key)).toEqual({ path: '/img/a.png', options: a.opts });
    expect(traceRequest('/img/a.png', opts, 'outline', false).key).not.toBe(a.key);
    expect(traceRequest('/img/b.png', opts, 'outline', true).key).not.toBe(a.key);
  });
});

describe('outline preview text', () => {
  it.each([
    ['fills become non-scaling strokes inside one stroked group',
      '<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><path fill="#ff0000" d="M0 0"/><path fill=\'red\' fill-rule="evenodd" d="M1 1"/></svg>',
      '<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><g fill="none" stroke="#000000" stroke-width="1"><path vector-effect="non-scaling-stroke" d="M0 0"/><path vector-effect="non-scaling-stroke" fill-rule="evenodd" d="M1 1"/></g></svg>'],
    ['the root tag keeps its own attributes',
      '<?xml version="1.0"?>\n<svg width="2" fill="none" height="2">\n<path d="M0 0"/></svg>\n',
      '<?xml version="1.0"?>\n<svg width="2" fill="none" height="2"><g fill="none" stroke="#000000" stroke-width="1">\n<path d="M0 0"/></g></svg>\n'],
    ['text that is no SVG is left as it is', 'not svg', 'not svg'],
  ])('%s', (_name, svg, expected) => expect(outlineSvg(svg)).toBe(expected));
});

describe('hints', () => {
  const ctx = (patch: Partial<HintContext['opts']>, rest: Partial<HintContext> = {}): HintContext => ({
    ui: 'color', opts: { ...DEFAULT_TRACE_OPTIONS, ...patch }, transparent: null, imageLong: 3000, ...rest,
  });
  it.each([
    ['resample names the working size', 'resample', ctx({ resample: 4 }),
      'The image is enlarged 4\u00d7 to 4000px on its longest side before tracing, so each edge is placed to a fraction of a source pixel and the curves follow the artwork rather than its pixels. About 16\u00d7 the time of tracing it as it is.'],
    ['Full holds the resample', 'resample', ctx({ resample: 4, maxSize: 0 }),
      'The image is enlarged 4\u00d7 to 6000px on its longest side before tracing, so each edge is placed to a fraction of a source pixel and the curves follow the artwork rather than its pixels. About 16\u00d7 the time of tracing it as it is. 4\u00d7 would pass 6000px, so it is held to 2.0\u00d7.'],
    ['the size is left out before the image is known', 'resample', ctx({ resample: 1.5 }, { imageLong: null }),
      'The image is enlarged 1.5\u00d7 before tracing, so each edge is placed to a fraction of a source pixel and the curves follow the artwork rather than its pixels. About 2.25\u00d7 the time of tracing it as it is.'],
    ['the quality names its preset and the resample', 'maxSize', ctx({ maxSize: 1600, resample: 2 }),
      'High: the longest side is traced at 1600px. Lower is faster and gives fewer nodes; higher keeps finer detail. The time each trace took is shown under the preview. Resample then enlarges it from there.'],
    ['an inward offset in inches', 'offset', ctx({ offset: -48 }, { ui: 'outline' }),
      'The outline is pulled in by 48px of the source image, about 0.50in at the size the trace comes in at. Pieces that grow into each other merge into one outline.'],
    ['a colour count', 'colors', ctx({ colors: 6 }),
      'The image is reduced to its 6 most important colors before tracing. Choose Auto to let the image decide.'],
    ['an ink cutoff', 'threshold', ctx({ threshold: 128 }, { ui: 'binary' }),
      'Pixels darker than 128 (of 255) count as ink. Lower keeps only the darkest colors; higher picks up lighter ones. 0 restores the default.'],
  ] as const)('%s', (_name, key, context, expected) => expect(hintText(key, context)).toBe(expected));

  it('gives line art its own corner and speckle words', () => {
    expect(hintText('cornerThreshold', ctx({}, { ui: 'lines' }))).toMatch(/a little under 60\.$/);
    expect(hintText('cornerThreshold', ctx({}))).not.toMatch(/under 60/);
    expect(hintText('filterSpeckle', ctx({}, { ui: 'lines' }))).not.toBe(hintText('filterSpeckle', ctx({})));
    expect(hintText('uiMode', ctx({}, { ui: 'outline', transparent: true })))
      .not.toBe(hintText('uiMode', ctx({}, { ui: 'outline', transparent: false })));
  });

  it('shows the current key in its own group and the first key elsewhere', () => {
    expect(groupHintKey(HINT_GROUPS.advanced, 'accuracy')).toBe('accuracy');
    expect(groupHintKey(HINT_GROUPS.detail, 'accuracy')).toBe('maxSize');
    expect(groupHintKey(HINT_GROUPS.insert, null)).toBe('embed');
  });
});
