// The Image Path dialog's rules without a browser: the options it sends, the
// controls each pattern shows, the selection's render size, the request key,
// the insert's origin and the hints.
import { nativeRecord } from '../../bridge/nativeRecord';
import { inches, type NumberRange } from '../vectorize/fields';

export type Pattern = 'shapes' | 'hatch' | 'density' | 'squiggle' | 'scribble' | 'spiral' | 'sketch' | 'flow'
  | 'stipple' | 'dashes' | 'cells' | 'triangles' | 'tree' | 'tour' | 'vexel';
export type Stamp = 'circle' | 'square' | 'diamond' | 'triangle' | 'hexagon' | 'star' | 'plus' | 'text' | 'custom';
export type Layout = 'quadtree' | 'grid' | 'scatter';
export type VexelFill = 'hatch' | 'crosshatch' | 'concentric' | 'flat';
export type Tone = 'solid' | 'drawn';

export const PATTERN_GROUPS: { label: string; patterns: { id: Pattern; label: string }[] }[] = [
  { label: 'Stamps', patterns: [{ id: 'shapes', label: 'Shapes' }] },
  { label: 'Lines', patterns: [
    { id: 'hatch', label: 'Hatching' }, { id: 'density', label: 'Line density' }, { id: 'squiggle', label: 'Squiggle lines' },
    { id: 'scribble', label: 'Scribble loops' }, { id: 'spiral', label: 'Spiral' }, { id: 'sketch', label: 'Sketch strokes' },
    { id: 'flow', label: 'Flow lines' },
  ] },
  { label: 'Dots', patterns: [
    { id: 'stipple', label: 'Stipple dots' }, { id: 'dashes', label: 'Dashes' }, { id: 'cells', label: 'Cells' },
    { id: 'triangles', label: 'Triangles' }, { id: 'tree', label: 'Tree' }, { id: 'tour', label: 'One continuous line' },
  ] },
  { label: 'Layers', patterns: [{ id: 'vexel', label: 'Vexel (poster layers)' }] },
];

export const patternLabel = (p: Pattern) =>
  PATTERN_GROUPS.flatMap((g) => g.patterns).find((x) => x.id === p)?.label ?? p;

export const STAMPS: { id: Stamp; label: string }[] = [
  { id: 'circle', label: 'Circles' }, { id: 'square', label: 'Squares' }, { id: 'diamond', label: 'Diamonds' },
  { id: 'triangle', label: 'Triangles' }, { id: 'hexagon', label: 'Hexagons' }, { id: 'star', label: 'Stars' },
  { id: 'plus', label: 'Crosses' }, { id: 'text', label: 'Text…' }, { id: 'custom', label: 'Selected objects' },
];
export const LAYOUTS: { id: Layout; label: string }[] = [
  { id: 'quadtree', label: 'Quadtree (follows detail)' }, { id: 'grid', label: 'Grid' },
  { id: 'scatter', label: 'Scatter (follows tone)' },
];
export const VEXEL_FILLS: { id: VexelFill; label: string }[] = [
  { id: 'hatch', label: 'Hatching' }, { id: 'crosshatch', label: 'Crosshatching' }, { id: 'concentric', label: 'Concentric' },
  { id: 'flat', label: 'Flat color (filled)' },
];
export const TONES: { id: Tone; label: string }[] = [
  { id: 'solid', label: 'Shapes as solid black' }, { id: 'drawn', label: 'Colors as drawn' },
];

export interface HalftoneOptions {
  pattern: Pattern; layout: Layout; stamp: Stamp; maxSize: number; gamma: number; invert: boolean; lineWidth: number;
  threshold: number; feather: number; cell: number; minCell: number; maxCell: number; detail: number; coverage: number;
  rings: number; angle: number; jitter: number; interleave: boolean; randomAngle: number; levels: number;
  spacing: number; amplitude: number; frequency: number; linkEnds: boolean; spread: number; swirl: number;
  turn: number; edgePower: number; segment: number; tests: number; run: number; segments: number; erase: number;
  curves: boolean; dash: number; passes: number; count: number; rngSeed: number; relax: number; dotSize: number;
  fill: VexelFill; smooth: number; minRegion: number; outline: boolean; colors: boolean; paper: boolean;
}

export const DEFAULT_HALFTONE_OPTIONS: HalftoneOptions = {
  pattern: 'shapes', layout: 'quadtree', stamp: 'circle', maxSize: 600, gamma: 1, invert: false, lineWidth: 1,
  threshold: 0, feather: 0.1, cell: 16, minCell: 4, maxCell: 48, detail: 0.04, coverage: 0.95, rings: 2, angle: 0,
  jitter: 0, interleave: false, randomAngle: 0, levels: 4, spacing: 8, amplitude: 4, frequency: 1, linkEnds: false,
  spread: 4, swirl: 200, turn: 180, edgePower: 0, segment: 12, tests: 24, run: 40, segments: 6000, erase: 0.25,
  curves: false, dash: 8, passes: 3, count: 3000, rngSeed: 1, relax: 6, dotSize: 2, fill: 'hatch', smooth: 4,
  minRegion: 16, outline: true, colors: false, paper: true,
};

/** The native reader takes these as whole numbers only. */
export const HALFTONE_INTEGER_KEYS = ['maxSize', 'rings', 'levels', 'tests', 'run', 'segments', 'passes', 'count', 'relax', 'rngSeed'];
const INTEGERS = new Set(HALFTONE_INTEGER_KEYS);

type NumberKey = { [K in keyof HalftoneOptions]: HalftoneOptions[K] extends number ? K : never }[keyof HalftoneOptions];
type FlagKey = { [K in keyof HalftoneOptions]: HalftoneOptions[K] extends boolean ? K : never }[keyof HalftoneOptions];

const r = (min: number, max: number, step = 1): NumberRange => ({ min, max, step });
const RANGES: Record<NumberKey, NumberRange> = {
  cell: r(2, 1000), angle: r(-90, 90, 5), jitter: r(0, 1, 0.05), count: r(3, 20_000, 100), relax: r(0, 20),
  minCell: r(1, 1000), maxCell: r(2, 4000), detail: r(0, 1, 0.01), randomAngle: r(0, 180, 5), rings: r(1, 4),
  levels: r(1, 8), spacing: r(1, 1000, 0.5), amplitude: r(0, 1000, 0.5), frequency: r(0.1, 10, 0.1),
  segments: r(1, 200_000, 500), segment: r(1, 1000, 0.5), run: r(1, 10_000), tests: r(2, 360), erase: r(0.02, 1, 0.05),
  spread: r(1, 20, 0.5), swirl: r(4, 10_000, 10), turn: r(0, 180, 5), edgePower: r(0, 1, 0.05),
  dotSize: r(0.1, 500, 0.5), dash: r(0.1, 1000, 0.5), passes: r(0, 10), smooth: r(0, 100, 0.5), minRegion: r(0, 1000),
  gamma: r(0.1, 5, 0.1), threshold: r(0, 0.99, 0.05), lineWidth: r(0.05, 50, 0.25), maxSize: r(64, 2000, 50),
  feather: r(0, 1, 0.05), coverage: r(0.05, 2, 0.05), rngSeed: r(0, Number.MAX_SAFE_INTEGER),
};

/** A field's range in the pattern it is shown for, whole-number fields marked. */
export function rangeOf(key: NumberKey, pattern: Pattern): NumberRange {
  const base = key === 'levels' && pattern === 'vexel' ? r(2, 8) : RANGES[key];
  return { ...base, integer: INTEGERS.has(key) };
}

export type Control =
  | { type: 'number'; key: NumberKey; label: string }
  | { type: 'check'; key: FlagKey; label: string }
  | { type: 'select'; key: 'stamp' | 'layout' | 'fill'; label: string }
  | { type: 'stampText' } | { type: 'family' } | { type: 'seed' };

const n = (key: NumberKey, label: string): Control => ({ type: 'number', key, label });
const c = (key: FlagKey, label: string): Control => ({ type: 'check', key, label });
const SPACING = n('spacing', 'Spacing (px)');
const ANGLE = n('angle', 'Angle');
const RELAX = n('relax', 'Relax');
const EDGE = n('edgePower', 'Edge power');
const SEED: Control = { type: 'seed' };

/** The controls under the pattern's heading, top to bottom, for the options as they stand. */
export function patternControls(o: HalftoneOptions): Control[] {
  switch (o.pattern) {
    case 'shapes': {
      const out: Control[] = [{ type: 'select', key: 'stamp', label: 'Stamp' }];
      if (o.stamp === 'text') out.push({ type: 'stampText' }, { type: 'family' });
      out.push({ type: 'select', key: 'layout', label: 'Layout' });
      if (o.layout === 'grid') out.push(n('cell', 'Cell size (px)'), ANGLE, n('jitter', 'Jitter'), c('interleave', 'Interleave rows'));
      if (o.layout === 'scatter') out.push(n('count', 'Stamps'), RELAX, SEED);
      if (o.layout === 'quadtree') out.push(n('minCell', 'Smallest cell (px)'), n('maxCell', 'Largest cell (px)'), n('detail', 'Detail'));
      out.push(n('randomAngle', 'Random rotation'), n('rings', 'Outlines'));
      return out;
    }
    case 'hatch': case 'density':
      return [n('levels', 'Levels'), SPACING, ANGLE];
    case 'squiggle': case 'scribble': case 'spiral': {
      const out = [SPACING, n('amplitude', o.pattern === 'scribble' ? 'Loop radius (px)' : 'Amplitude (px)'),
        n('frequency', 'Frequency')];
      if (o.pattern !== 'spiral') out.push(c('linkEnds', 'Link ends (one stroke)'));
      return out;
    }
    case 'sketch':
      return [n('segments', 'Steps in all'), n('segment', 'Step length (px)'), n('run', 'Longest stroke (steps)'),
        n('tests', 'Directions tried'), n('erase', 'Lightening'), c('curves', 'Smooth curves'), SEED];
    case 'flow':
      return [SPACING, n('spread', 'Spread'), n('swirl', 'Swirl size (px)'), n('turn', 'Turn'), ANGLE, EDGE, SEED];
    case 'vexel': {
      const out: Control[] = [n('levels', o.colors ? 'Colors' : 'Layers'), c('colors', 'Cut by color'),
        c('paper', 'Lightest layer is the paper'), n('smooth', 'Smoothing (px)'), n('minRegion', 'Smallest patch (px)'),
        { type: 'select', key: 'fill', label: 'Fill' }];
      if (o.fill !== 'flat') out.push(SPACING);
      if (o.fill === 'hatch' || o.fill === 'crosshatch') out.push(ANGLE);
      out.push(c('outline', 'Outline each layer'));
      return out;
    }
    default: {
      const out: Control[] = [n('count', o.pattern === 'cells' ? 'Cells' : 'Dots'), RELAX];
      if (o.pattern === 'stipple') out.push(n('dotSize', 'Dot size (px)'));
      if (o.pattern === 'dashes') out.push(n('dash', 'Dash length (px)'), ANGLE, EDGE);
      if (o.pattern === 'tour') out.push(n('passes', 'Untangle passes'));
      out.push(SEED);
      return out;
    }
  }
}

export const TONE_CONTROLS: Control[] = [n('gamma', 'Contrast'), n('threshold', 'Ignore lighter than'),
  n('lineWidth', 'Line width (px)'), c('invert', 'Follow the light areas')];

export function advancedControls(o: HalftoneOptions): Control[] {
  const out = [n('maxSize', 'Sample size (px)'), n('feather', 'Threshold feather')];
  if (o.pattern === 'shapes') out.push(n('coverage', 'Coverage'));
  return out;
}

/** A typed arrangement number: at least 0, whole; text that is no number gives 0. */
export function seedFromText(text: string): number {
  const v = Number(text);
  return Number.isFinite(v) && text.trim() !== '' ? Math.min(Number.MAX_SAFE_INTEGER, Math.max(0, Math.round(v))) : 0;
}

// ----- the picture and the request

/** A selection is rendered to fit 1,600 px on its long side with its margin, 1 to 16 pixels per document pixel. */
export function selectionRender(width: number, height: number): { margin: number; scale: number } {
  const long = Math.max(1, width, height);
  const margin = Math.max(8, long * 0.06);
  return { margin, scale: Math.min(16, Math.max(1, 1600 / (long + 2 * margin))) };
}

export interface StampChoice {
  text: string;
  family: string;
  svgs: string[];
}

/** What the stamp is drawn from: only the shapes pattern's text and custom stamps send anything. */
export function stampSource(o: HalftoneOptions, choice: StampChoice): Record<string, unknown> {
  if (o.pattern !== 'shapes') return {};
  if (o.stamp === 'text') return { text: choice.text, family: choice.family };
  if (o.stamp === 'custom') return { svgs: choice.svgs };
  return {};
}

export type RequestInput = { path: string } | { ids: number[]; tone: Tone; oversample: number };

export function halftoneRequest(input: RequestInput, o: HalftoneOptions, source: Record<string, unknown>) {
  const extra = 'oversample' in input ? { oversample: input.oversample } : {};
  const opts = nativeRecord({ ...o, ...extra }, HALFTONE_INTEGER_KEYS);
  return { opts, key: JSON.stringify({ input, opts, source }) };
}

/** The origin's source for a selection: up to three names, then how many more. */
export function selectionOrigin(names: string[]): string {
  const shown = names.slice(0, 3).join(', ');
  return `selection: ${shown}${names.length > 3 ? ` and ${names.length - 3} more` : ''}`;
}

export const selectionLabel = (names: string[]) =>
  (names.length === 1 ? names[0] : `${names.length} selected objects`);

/** The stamp font when none is chosen: Helvetica where installed, else the first family. */
export function defaultFamily(families: readonly string[]): string {
  return families.includes('Helvetica') ? 'Helvetica' : families[0] ?? '';
}

export const HEAVY_STROKE_NODES = 60_000;

// ----- hints

export type HintGroup = 'source' | 'pattern' | 'controls' | 'tone' | 'insert' | 'advanced';

/** Each group's keys; the pattern controls' keys depend on the pattern. */
export function hintKeys(group: HintGroup, pattern: Pattern): string[] {
  switch (group) {
    case 'source': return ['tone'];
    case 'pattern': return ['pattern'];
    case 'tone': return ['gamma', 'threshold', 'lineWidth', 'invert'];
    case 'insert': return ['fitArtboard', 'removeSource'];
    case 'advanced': return ['maxSize', 'feather', 'coverage'];
    case 'controls': return CONTROL_HINT_KEYS[pattern];
  }
}

const DOTS = ['count', 'relax', 'rngSeed', 'dotSize', 'dash', 'angle', 'edgePower', 'passes'];
const WAVES = ['spacing', 'amplitude', 'frequency', 'linkEnds'];
const CONTROL_HINT_KEYS: Record<Pattern, string[]> = {
  shapes: ['stamp', 'text', 'family', 'layout', 'cell', 'angle', 'jitter', 'interleave', 'minCell', 'maxCell', 'detail',
    'count', 'relax', 'rngSeed', 'randomAngle', 'rings'],
  hatch: ['levels', 'spacing', 'angle'], density: ['levels', 'spacing', 'angle'],
  squiggle: WAVES, scribble: WAVES, spiral: WAVES,
  sketch: ['segments', 'segment', 'run', 'tests', 'erase', 'curves', 'rngSeed'],
  flow: ['spacing', 'spread', 'swirl', 'turn', 'angle', 'edgePower', 'rngSeed'],
  vexel: ['levels', 'colors', 'paper', 'smooth', 'minRegion', 'fill', 'spacing', 'angle', 'outline'],
  stipple: DOTS, dashes: DOTS, cells: DOTS, triangles: DOTS, tree: DOTS, tour: DOTS,
};

export function groupHint(group: HintGroup, pattern: Pattern, current: string | null): string {
  const keys = hintKeys(group, pattern);
  return current !== null && keys.includes(current) ? current : keys[0];
}

export interface HintState {
  o: HalftoneOptions;
  tone: Tone;
  capturedStamps: number;
}

const PATTERN_HINTS: Record<Pattern, string> = {
  shapes: 'Shapes: the picture is drawn with stamps, larger where it is dark and smaller where it is light.',
  hatch: 'Hatching: families of parallel lines, one more family at each darker level, crossing where the picture is darkest.',
  density: 'Line density: parallel lines that crowd together where the picture is dark and spread apart where it is light.',
  squiggle: 'Squiggle lines: rows of waves that swing wider and faster where the picture is dark.',
  scribble: 'Scribble loops: rows of little loops, larger and tighter where the picture is dark.',
  spiral: 'Spiral: one line winding out from the middle, wobbling wider where the picture is dark.',
  sketch: 'Sketch strokes: short strokes laid down along the dark areas, darkest first, like a quick pencil sketch.',
  flow: 'Flow lines: lines that follow the shapes in the picture, closer together where it is dark.',
  stipple: 'Stipple dots: dots spread so that they crowd where the picture is dark.',
  dashes: 'Dashes: short strokes placed like stipple dots, turned along the picture\u2019s edges.',
  cells: 'Cells: the picture is divided into cells around points that crowd where it is dark, each cell drawn as its outline.',
  triangles: 'Triangles: points that crowd where the picture is dark, joined into a mesh of triangles.',
  tree: 'Tree: points that crowd where the picture is dark, joined by the shortest branching lines.',
  tour: 'One continuous line: points that crowd where the picture is dark, visited by one line that never lifts the pen.',
  vexel: 'Vexel: the picture is cut into a few flat tone layers, like a poster, each filled with lines or a flat color.',
};

const STAMP_HINTS: Record<Exclude<Stamp, 'custom' | 'text'>, string> = {
  circle: 'Circles', square: 'Squares', diamond: 'Diamonds', triangle: 'Triangles', hexagon: 'Hexagons', star: 'Stars',
  plus: 'Crosses',
};

const LAYOUT_HINTS: Record<Layout, string> = {
  quadtree: 'Quadtree: the picture is split into smaller cells wherever it has detail, and each cell gets one stamp.',
  grid: 'Grid: one stamp in every cell of an even grid, sized by the tone under it.',
  scatter: 'Scatter: stamps are spread where the picture is dark and eased apart so that they do not crowd.',
};

const FILL_HINTS: Record<VexelFill, string> = {
  hatch: 'Hatching: each layer is filled with parallel lines, closer together on the darker layers.',
  crosshatch: 'Crosshatching: each layer is filled with lines that cross, denser on the darker layers.',
  concentric: 'Concentric: each layer is filled with rings that follow its own outline inward.',
  flat: 'Flat color: each layer comes in as a filled shape, ready to cut from its own sheet.',
};

const px = (v: number) => `${Math.round(v * 100) / 100}px`;

/** The help line for one key, in the state the dialog is in. */
export function imagePathHint(key: string, { o, tone, capturedStamps }: HintState): string {
  const size = (v: number) => `${px(v)} of the source (${inches(v)})`;
  switch (key) {
    case 'tone': return tone === 'solid'
      ? 'Shapes as solid black: every selected object counts as full ink, whatever its color, so the pattern follows their outlines.'
      : 'Colors as drawn: the objects are read in their own colors and shades, so darker colors get more ink.';
    case 'pattern': return PATTERN_HINTS[o.pattern];
    case 'stamp':
      if (o.stamp === 'custom') {
        return capturedStamps > 0
          ? `Each stamp is one of the ${capturedStamps} objects that were selected when this opened, in turn.`
          : 'Select the objects to stamp with on the canvas before opening this dialog; they are captured as it opens.';
      }
      if (o.stamp === 'text') return 'Each stamp is the text you type below, set in the font you choose.';
      return `Each stamp is one of the ${STAMP_HINTS[o.stamp].toLowerCase()}, scaled by the tone under it.`;
    case 'text': return 'The letters each stamp is made of. A short word or a single letter reads best.';
    case 'family': return 'The font the stamp text is set in.';
    case 'layout': return LAYOUT_HINTS[o.layout];
    case 'cell': return `Each grid cell is ${size(o.cell)} square.`;
    case 'angle':
      if (o.pattern === 'hatch') {
        return `The first family of lines runs at ${o.angle}\u00b0; each further level turns another ${Math.round(180 / Math.max(1, o.levels))}\u00b0.`;
      }
      return `The lines or the grid are turned to ${o.angle}\u00b0.`;
    case 'jitter': return o.jitter > 0
      ? `Each stamp is nudged off its lattice point by up to ${Math.round(o.jitter * 50)}% of a cell, at random.`
      : 'Every stamp sits exactly on its lattice point. Raise this to loosen the grid.';
    case 'interleave': return 'Every other row is shifted by half a cell, so the stamps pack like bricks.';
    case 'minCell': return `No cell is split below ${size(o.minCell)}: the smallest stamps are this big.`;
    case 'maxCell': return `Cells start at ${size(o.maxCell)}: the largest stamps, in the plainest areas, are this big.`;
    case 'detail': return 'How much a cell\u2019s tone may vary before it is split. Lower splits more and follows finer detail.';
    case 'count':
      if (o.pattern === 'shapes') return 'How many stamps to scatter. Up to 20,000; a few thousand is a portrait, a few hundred is a texture.';
      if (o.pattern === 'cells') return 'How many cells to aim for. Up to 20,000; a few thousand is a portrait, a few hundred is a texture.';
      if (o.pattern === 'stipple') return 'How many dots to aim for. Up to 20,000; a few thousand is a portrait, a few hundred is a texture.';
      return 'How many dots the pattern is drawn through.';
    case 'relax': return `The points are eased apart ${o.relax} times, so they spread evenly instead of clumping. 0 leaves them where they fell.`;
    case 'rngSeed': return 'The number the random placement starts from. The same number gives the same picture; Try another arrangement picks a new one.';
    case 'randomAngle': return o.randomAngle > 0
      ? `Each stamp is turned by a random angle of up to ${o.randomAngle}\u00b0 either way.`
      : 'Every stamp stands upright. Raise this to turn each one at random.';
    case 'rings': return `Each stamp is drawn as ${o.rings} outline${o.rings === 1 ? '' : 's'}, one inside the other, so dark stamps look fuller.`;
    case 'levels':
      if (o.pattern === 'density') {
        return `${o.levels} steps of density: the darkest areas get lines ${px(o.spacing)} apart, each step lighter doubles the gap, and the lightest drawn areas get them ${px(o.spacing * 2 ** (o.levels - 1))} apart.`;
      }
      if (o.pattern === 'vexel') return `The picture is cut into ${o.levels} ${o.colors ? 'colors' : 'tone layers'}.`;
      return `${o.levels} levels of tone, each darker level adding one more family of lines.`;
    case 'spacing': return `Lines are ${size(o.spacing)} apart where they are closest.`;
    case 'amplitude': return o.pattern === 'scribble'
      ? `The loops grow up to ${size(o.amplitude)} across in the darkest areas.`
      : `The waves swing up to ${size(o.amplitude)} either side of their line in the darkest areas.`;
    case 'frequency': return `How often the line turns: ${o.frequency} times as often as the spacing would give.`;
    case 'linkEnds': return 'The rows are joined end to end into one stroke, so the pen lifts only once.';
    case 'segments':
      return `${o.segments.toLocaleString('en-US')} steps in all, across every stroke, up to 200,000. The picture is drawn darkest-first, so a small budget is a rough sketch and a large one fills in.`;
    case 'segment': return `Each step of a stroke is ${size(o.segment)} long.`;
    case 'run': return `A stroke goes on for at most ${o.run} steps before the pen lifts.`;
    case 'tests': return `At every step ${o.tests} directions are tried and the darkest one is taken.`;
    case 'erase': return 'How much each stroke lightens the picture under it, so that the next strokes go elsewhere. Higher spreads the strokes out.';
    case 'curves': return 'The strokes are drawn as smooth curves through their steps rather than straight segments.';
    case 'spread':
      return `The lines open out to ${o.spread}\u00d7 the spacing in the lightest areas: ${px(o.spacing * o.spread)}, about ${inches(o.spacing * o.spread)}. Pure white gets no lines at all.`;
    case 'swirl': return `The lines curl around swirls about ${size(o.swirl)} across where the picture has no edges to follow.`;
    case 'turn': return `A line may turn by up to ${o.turn}\u00b0 to follow the picture.`;
    case 'edgePower': return 'How strongly the lines turn to follow edges in the picture. 0 ignores the edges.';
    case 'dotSize': return `Each dot is ${size(o.dotSize)} across.`;
    case 'dash': return `Each dash is ${size(o.dash)} long.`;
    case 'passes': return `The line is untangled ${o.passes} times, so it crosses itself less. 0 leaves it as first drawn.`;
    case 'colors': return 'Each layer keeps its own color from the picture, so you can cut each color from its own sheet.';
    case 'paper': return 'The lightest layer is left empty, as the paper or the material shows through there.';
    case 'smooth': return `The layer edges are smoothed over ${size(o.smooth)}. 0 follows the pixels.`;
    case 'minRegion': return `Patches smaller than ${size(o.minRegion)} across are merged into their neighbors.`;
    case 'fill': return FILL_HINTS[o.fill];
    case 'outline': return 'Each layer also gets a line around its edge.';
    case 'gamma': return `Contrast ${o.gamma}: above 1 the mid tones darken and get more ink; below 1 they lighten.`;
    case 'threshold': return o.threshold > 0
      ? `Areas lighter than ${Math.round(o.threshold * 100)}% tone get nothing, so the pattern stays out of the light background.`
      : 'Every area but pure white gets some ink. Raise this to keep the pattern out of a light background.';
    case 'lineWidth': return `The pen is ${size(o.lineWidth)} wide, so the pattern is planned for lines that thick.`;
    case 'invert': return 'The pattern follows the light areas instead of the dark ones, as for white ink on a dark material.';
    case 'fitArtboard': return 'Once the pattern is placed, the artboard is resized to fit the artwork exactly.';
    case 'removeSource': return 'The selected objects the pattern was drawn from are removed once it is placed.';
    case 'maxSize': return `The picture is sampled at up to ${o.maxSize}px on its longest side. Lower is faster; higher keeps finer detail.`;
    case 'feather':
      return `The cut-off fades in over a band ${Math.round(o.feather * 100)}% of the tone range wide, instead of ending at a hard edge. 0 is a hard edge.`;
    case 'coverage': return `The darkest stamps fill ${Math.round(o.coverage * 100)}% of their cell. Above 100% they overlap.`;
    default: return '';
  }
}
