// The Vectorize image dialog's rules without a browser: the trace options it
// sends, the quality presets, the working size, the request key, the hints.
import { nativeRecord } from '../../bridge/nativeRecord';
import { type NumberRange } from './fields';

export type UiMode = 'color' | 'binary' | 'outline' | 'lines';
export type CurveMode = 'spline' | 'polygon' | 'pixel';
export type Layering = 'separate' | 'layered';

export const UI_MODES: { id: UiMode; label: string }[] = [
  { id: 'color', label: 'Color pieces' },
  { id: 'binary', label: 'Black & white' },
  { id: 'outline', label: 'Outline (cut line)' },
  { id: 'lines', label: 'Line art (centerlines)' },
];

export const CURVE_MODES: { id: CurveMode; label: string }[] = [
  { id: 'spline', label: 'Spline' }, { id: 'polygon', label: 'Polygon' }, { id: 'pixel', label: 'Pixel' },
];

export const LAYERINGS: { id: Layering; label: string }[] = [
  { id: 'separate', label: 'Separate (cut apart)' }, { id: 'layered', label: 'Layered (overlapping)' },
];

export interface TraceOptions {
  mode: CurveMode;
  layering: Layering;
  removeBackground: boolean;
  colors: number;
  denoise: boolean;
  filterSpeckle: number;
  maxSize: number;
  resample: number;
  offset: number;
  whiteThreshold: number;
  blackout: boolean;
  cornerThreshold: number;
  accuracy: number;
  simplify: number;
  smooth: boolean;
  threshold: number;
  joinGaps: number;
}

export const DEFAULT_TRACE_OPTIONS: TraceOptions = {
  mode: 'spline', layering: 'separate', removeBackground: true, colors: 0, denoise: true, filterSpeckle: 4,
  maxSize: 1000, resample: 1, offset: 0, whiteThreshold: 240, blackout: false, cornerThreshold: 60,
  accuracy: 0.5, simplify: 0, smooth: true, threshold: 0, joinGaps: 0,
};

/** The native reader takes these as whole numbers only. */
export const TRACE_INTEGER_KEYS = ['filterSpeckle', 'colors', 'maxSize', 'whiteThreshold', 'cornerThreshold', 'threshold'];

export type TraceNumberKey = 'threshold' | 'joinGaps' | 'offset' | 'filterSpeckle' | 'cornerThreshold'
  | 'accuracy' | 'whiteThreshold' | 'simplify';

export const TRACE_FIELDS: Record<TraceNumberKey, NumberRange & { label: string }> = {
  threshold: { label: 'Ink cutoff', min: 0, max: 255, integer: true },
  joinGaps: { label: 'Join gaps (px)', min: 0, max: 200 },
  offset: { label: 'Trace offset', min: -500, max: 500 },
  filterSpeckle: { label: 'Filter speckle', min: 0, max: 16, integer: true },
  cornerThreshold: { label: 'Corner angle', min: 0, max: 180, step: 5, integer: true },
  accuracy: { label: 'Accuracy (px)', min: 0.1, max: 20, step: 0.1 },
  whiteThreshold: { label: 'White tolerance', min: 0, max: 255, integer: true },
  simplify: { label: 'Simplify (px)', min: 0, max: 50, step: 0.5 },
};

export const QUALITY_PRESETS: { label: string; maxSize: number }[] = [
  { label: 'Draft', maxSize: 400 }, { label: 'Fast', maxSize: 650 }, { label: 'Balanced', maxSize: 1000 },
  { label: 'High', maxSize: 1600 }, { label: 'Very high', maxSize: 2400 }, { label: 'Full', maxSize: 0 },
];

export const RESAMPLE_CHOICES = [1, 1.5, 2, 3, 4];
export const COLOR_COUNTS = [0, 2, 3, 4, 5, 6, 8, 10, 12, 16, 24, 32];

/** The longest side the tracer may enlarge an image to. */
const MAX_WORKING = 6000;
export const HEAVY_NODES = 40_000;

export const resampleLabel = (r: number) => (r === 1 ? 'Off' : `${r}\u00d7`);

/** The preset the slider shows: the one of that size, else the nearest non-zero one (the earlier on a tie). */
export function presetIndexFor(maxSize: number): number {
  const exact = QUALITY_PRESETS.findIndex((p) => p.maxSize === maxSize);
  if (exact >= 0) return exact;
  let best = 0;
  QUALITY_PRESETS.forEach((p, i) => {
    if (p.maxSize > 0 && Math.abs(p.maxSize - maxSize) < Math.abs(QUALITY_PRESETS[best].maxSize - maxSize)) best = i;
  });
  return best;
}

export interface WorkingSize {
  /** The longer side the trace starts from. */
  long: number;
  factor: number;
  longest: number;
}

/** How large the tracer works: capped by the quality, enlarged by the resample up to 6000 px. */
export function workingSize(imageLong: number, maxSize: number, resample: number): WorkingSize {
  const long = maxSize > 0 ? Math.min(imageLong, maxSize) : imageLong;
  const factor = Math.max(1, Math.min(resample, MAX_WORKING / Math.max(1, long)));
  return { long, factor, longest: Math.round(long * factor) };
}

export const isOutline = (ui: UiMode) => ui === 'outline';

/** The tracer's colour mode; Outline traces the alpha edge only when the image has a transparent background. */
export function colorModeFor(ui: UiMode, transparent: boolean | null): string {
  switch (ui) {
    case 'color': return 'color';
    case 'binary': return 'binary';
    case 'lines': return 'centerline';
    case 'outline': return transparent ? 'alpha' : 'white';
  }
}

/** The options record as sent, and the key that tells one request's settings from another's. */
export function traceRequest(path: string, opts: TraceOptions, ui: UiMode, transparent: boolean | null) {
  const sent = nativeRecord({ ...opts, colorMode: colorModeFor(ui, transparent) }, TRACE_INTEGER_KEYS);
  return { opts: sent, key: JSON.stringify({ path, options: sent }) };
}

/**
 * The traced result drawn as thin black outlines: the root's content wrapped
 * in an unfilled stroked group, every fill attribute swapped for a stroke that
 * stays one pixel wide however the preview scales.
 */
export function outlineSvg(svg: string): string {
  const open = svg.search(/<svg[\s>]/i);
  const openEnd = open < 0 ? -1 : svg.indexOf('>', open);
  const close = svg.toLowerCase().lastIndexOf('</svg>');
  if (openEnd < 0 || close < openEnd) return svg;
  const content = svg.slice(openEnd + 1, close)
    .replace(/(\s)fill\s*=\s*("[^"]*"|'[^']*')/g, '$1vector-effect="non-scaling-stroke"');
  return `${svg.slice(0, openEnd + 1)}<g fill="none" stroke="#000000" stroke-width="1">${content}</g>${svg.slice(close)}`;
}

// ----- hints

export type HintKey = 'uiMode' | 'colors' | 'denoise' | 'threshold' | 'joinGaps' | 'mode' | 'layering'
  | 'removeBackground' | 'whiteThreshold' | 'offset' | 'maxSize' | 'resample' | 'filterSpeckle'
  | 'cornerThreshold' | 'accuracy' | 'blackout' | 'embed' | 'fitArtboard' | 'simplify' | 'smooth';

/** Each group's keys, its first key the one it explains when the current key is elsewhere. */
export const HINT_GROUPS: Record<'trace' | 'detail' | 'insert' | 'advanced', HintKey[]> = {
  trace: ['uiMode', 'threshold', 'joinGaps', 'colors', 'layering', 'removeBackground', 'denoise', 'offset'],
  detail: ['maxSize', 'resample'],
  insert: ['embed', 'fitArtboard'],
  advanced: ['mode', 'filterSpeckle', 'cornerThreshold', 'accuracy', 'whiteThreshold', 'simplify', 'smooth', 'blackout'],
};

export function groupHintKey(group: HintKey[], current: HintKey | null): HintKey {
  return current !== null && group.includes(current) ? current : group[0];
}

export interface HintContext {
  ui: UiMode;
  opts: TraceOptions;
  transparent: boolean | null;
  /** The image's longer side in pixels, once known. */
  imageLong: number | null;
}

const UI_MODE_HINTS: Record<Exclude<UiMode, 'outline'>, string> = {
  color: 'Color pieces: the image is split into areas of flat color and each area becomes a filled shape. Use it for logos and artwork with a few solid colors.',
  binary: 'Black & white: dark pixels count as ink and become filled shapes; everything lighter is left out. Use it for stencils, lettering and one-color designs.',
  lines: 'Line art (centerlines): each thin stroke is traced along its middle as a single line, not around its edges, so a pen draws it once.',
};

const CURVE_HINTS: Record<CurveMode, string> = {
  spline: 'Spline fits smooth curves to the edges: the usual choice for cutting and drawing.',
  polygon: 'Polygon traces straight segments only. Use it for geometric artwork with no curves.',
  pixel: 'Pixel follows the pixel edges exactly, stair steps and all. Use it for pixel art.',
};

const num = (n: number) => String(Math.round(n * 100) / 100);

function resampleHint(ctx: HintContext): string {
  const r = ctx.opts.resample;
  if (r <= 1) {
    return 'The image is traced at its own pixels. Enlarging it first lets the curves follow the artwork rather than its pixels, at the cost of time.';
  }
  const size = ctx.imageLong === null ? null : workingSize(ctx.imageLong, ctx.opts.maxSize, r);
  const to = size ? ` to ${size.longest}px on its longest side` : '';
  let text = `The image is enlarged ${num(r)}\u00d7${to} before tracing, so each edge is placed to a fraction of a source pixel and the curves follow the artwork rather than its pixels. About ${num(r * r)}\u00d7 the time of tracing it as it is.`;
  if (size && size.factor < r) {
    text += ` ${num(r)}\u00d7 would pass ${MAX_WORKING}px, so it is held to ${size.factor.toFixed(1)}\u00d7.`;
  }
  return text;
}

/** The help line for one control, in the state the dialog is in. */
export function hintText(key: HintKey, ctx: HintContext): string {
  const o = ctx.opts;
  const lines = ctx.ui === 'lines';
  switch (key) {
    case 'uiMode':
      if (ctx.ui !== 'outline') return UI_MODE_HINTS[ctx.ui];
      return ctx.transparent
        ? 'Outline (cut line): the image has a transparent background, so the edge of its opaque part is traced as one cut line around it, as for a printed sticker.'
        : 'Outline (cut line): the image has no transparent background, so its edge is found against white: everything that is not near-white counts as the shape.';
    case 'colors':
      return o.colors > 0
        ? `The image is reduced to its ${o.colors} most important colors before tracing. Choose Auto to let the image decide.`
        : 'Auto lets the image decide how many colors it has. Choose a number to reduce it to that many colors before tracing.';
    case 'denoise':
      return 'Clean up noise smooths away grain and compression specks before tracing, so a flat area comes out as one piece rather than many small ones.';
    case 'threshold':
      if (o.threshold !== 0) {
        return `Pixels darker than ${o.threshold} (of 255) count as ink. Lower keeps only the darkest colors; higher picks up lighter ones. 0 restores the default.`;
      }
      return lines
        ? 'The ink cutoff is found from the image itself, so both pencil and pen lines come out. Set a value to fix it: pixels darker than it count as ink.'
        : 'Pixels darker than a cutoff found from the image itself count as ink. Set a value to fix the cutoff yourself.';
    case 'joinGaps':
      return o.joinGaps !== 0
        ? `Line ends that point at each other across a gap of up to ${num(o.joinGaps)}px are joined into one line. Only ends in line with each other join, so a gap between two different lines stays open.`
        : 'Line ends are left where they are. Set a gap in pixels to join ends that point at each other across a small break.';
    case 'mode':
      return CURVE_HINTS[o.mode];
    case 'layering':
      return o.layering === 'separate'
        ? 'Separate: the pieces fit side by side like a jigsaw with no overlaps, so each color can be cut from its own sheet and laid next to the others.'
        : 'Layered: each color is traced as a whole shape that lies under the colors above it, so the pieces overlap and small gaps between them never show.';
    case 'removeBackground':
      return 'Remove background leaves out the color that fills the image\u2019s border, so you get the artwork without a rectangle behind it.';
    case 'whiteThreshold':
      return `Pixels lighter than ${o.whiteThreshold} (of 255) count as the white background and are left out. Lower takes more of the light colors away.`;
    case 'offset': {
      if (o.offset === 0) {
        return 'The outline follows the edge of the image exactly. Grow it to leave a border around a sticker, or pull it in to cut just inside the print.';
      }
      const a = Math.abs(o.offset);
      return `The outline is ${o.offset > 0 ? 'grown' : 'pulled in'} by ${num(a)}px of the source image, about ${(a / 96).toFixed(2)}in at the size the trace comes in at. Pieces that grow into each other merge into one outline.`;
    }
    case 'maxSize': {
      if (o.maxSize === 0) {
        return 'Full: the image is traced at its own size, however large. Every detail is kept, but a large photo can take a long time and give a great many nodes.';
      }
      const label = QUALITY_PRESETS[presetIndexFor(o.maxSize)].label;
      return `${label}: the longest side is traced at ${o.maxSize}px. Lower is faster and gives fewer nodes; higher keeps finer detail. The time each trace took is shown under the preview.`
        + (o.resample > 1 ? ' Resample then enlarges it from there.' : '');
    }
    case 'resample':
      return resampleHint(ctx);
    case 'filterSpeckle':
      return lines
        ? `Strokes shorter than ${o.filterSpeckle}px are dropped, so dust and specks in a scan do not become tiny lines.`
        : `Patches smaller than ${o.filterSpeckle}px across are dropped, so specks and noise do not become tiny shapes. Lower keeps small details; 0 keeps everything.`;
    case 'cornerThreshold':
      return `Where the edge turns by more than ${o.cornerThreshold}\u00b0 the trace keeps a sharp corner; gentler turns become curves.`
        + (lines ? ' A pattern drawn with 60\u00b0 corners wants it a little under 60.' : '');
    case 'accuracy':
      return o.mode === 'spline'
        ? `How far a curve may sit from the traced edge, in pixels of the source image. ${num(o.accuracy)} keeps every curve within ${num(o.accuracy)}px; lower is more faithful and uses more nodes, higher is smoother and lighter. Corners are kept sharp either way.`
        : 'How far the traced edge may stray from the pixels, in pixels of the source image. Lower is more faithful; higher is lighter.';
    case 'blackout':
      return 'Blackout fills every traced shape with solid black, so the result cuts or plots as one color however colorful the image is.';
    case 'embed':
      return 'The original image is placed under the traced paths, which come in as black outlines over it. In Outline mode the image is clipped to the traced outline instead, ready to print and cut.';
    case 'fitArtboard':
      return 'Once the trace is placed, the artboard is resized to fit the artwork exactly.';
    case 'simplify':
      return o.simplify > 0
        ? `Nodes that change the shape by less than ${num(o.simplify)}px are removed. Raise it for lighter paths that cut faster.`
        : 'Every node the trace makes is kept. Raise it to remove nodes that barely change the shape.';
    case 'smooth':
      return 'Smooth curves turns the simplified segments back into curves, keeping sharp corners sharp. It needs Simplify above 0.';
  }
}
