// The Cut preview's draws and travels, painted on a canvas laid over the
// drawing's frame: a job of a hundred thousand segments as path text costs
// seconds to build, parse and stroke, while the canvas strokes the flat
// point lists straight from their arrays.
import { useLayoutEffect, useRef, useState } from 'react';
import { type Affine, AREA_H, AREA_W, canvasScale, type Layout, lineCount, type Polylines } from './cutPreviewLayout';

const TRAVEL = { color: '#e6785a', alpha: 0x99 / 255, width: 1, dash: [3, 3] };
const DRAW = { color: '#22c55e', width: 1.5 };
/** Points per stroke: one stroke of a huge path rasterises far slower than many small ones. */
const POINTS_PER_STROKE = 1024;

/** Adds the lines to the path in batches, stroking each batch with the style already set. */
function strokeLines(ctx: CanvasRenderingContext2D, lines: Polylines, t: Affine, px: number): void {
  const { xy, starts } = lines;
  const toPath = () => ctx.setTransform(px * t[0], px * t[1], px * t[2], px * t[3], px * t[4], px * t[5]);
  // Widths and dashes are in drawing units, so the stroke runs under the plain scale.
  const flush = () => {
    ctx.setTransform(px, 0, 0, px, 0, 0);
    ctx.stroke();
    ctx.beginPath();
    toPath();
  };
  ctx.beginPath();
  toPath();
  let batch = 0;
  for (let i = 0, n = lineCount(lines); i < n; i++) {
    const first = starts[i], end = starts[i + 1];
    ctx.moveTo(xy[first * 2], xy[first * 2 + 1]);
    for (let j = first + 1; j < end; j++) ctx.lineTo(xy[j * 2], xy[j * 2 + 1]);
    batch += end - first;
    if (batch >= POINTS_PER_STROKE) {
      flush();
      batch = 0;
    }
  }
  if (batch > 0) flush();
}

/** Paints the layout's lines on a canvas of `px` device pixels per drawing unit. */
export function paintLines(canvas: HTMLCanvasElement, layout: Layout, px: number, layer: () => HTMLCanvasElement): void {
  canvas.width = Math.round(AREA_W * px);
  canvas.height = Math.round(AREA_H * px);
  const ctx = canvas.getContext('2d');
  if (!ctx) return;
  if (lineCount(layout.travels) > 0) {
    // The travels go on opaque in batches, then onto the drawing at once at
    // their colour's alpha, so crossings look as one translucent stroke.
    const off = layer();
    off.width = canvas.width;
    off.height = canvas.height;
    const octx = off.getContext('2d');
    if (octx) {
      octx.strokeStyle = TRAVEL.color;
      octx.lineWidth = TRAVEL.width;
      octx.setLineDash(TRAVEL.dash);
      strokeLines(octx, layout.travels, layout.transform, px);
      ctx.globalAlpha = TRAVEL.alpha;
      ctx.drawImage(off, 0, 0);
      ctx.globalAlpha = 1;
      off.width = 0;
    }
  }
  ctx.strokeStyle = DRAW.color;
  ctx.lineWidth = DRAW.width;
  strokeLines(ctx, layout.draws, layout.transform, px);
}

export function CutPreviewLines({ layout }: { layout: Layout }) {
  const ref = useRef<HTMLCanvasElement>(null);
  const layer = useRef<HTMLCanvasElement | null>(null);
  const [px, setPx] = useState(0);
  useLayoutEffect(() => {
    // The canvas fills the frame (the layer class), whose width sets the scale.
    const frame = ref.current?.parentElement;
    if (!frame) return;
    const measure = () => setPx(canvasScale(frame.getBoundingClientRect().width, window.devicePixelRatio));
    measure();
    const watch = new ResizeObserver(measure);
    watch.observe(frame);
    return () => watch.disconnect();
  }, []);
  useLayoutEffect(() => {
    // Hidden (no size yet): painted once the drawing is laid out.
    if (ref.current && px > 0) paintLines(ref.current, layout, px, () => (layer.current ??= document.createElement('canvas')));
  }, [layout, px]);
  return <canvas ref={ref} className="pm-cut-preview-lines pm-cut-preview-layer" aria-hidden />;
}
