// The Cut preview's draws and travels, painted on a canvas laid over the
// drawing's frame: a job of a hundred thousand segments as path text costs
// seconds to build, parse and stroke, while the canvas strokes the answer's
// own point arrays, merged to the pixels it has.
import { useLayoutEffect, useRef, useState } from 'react';
import { AREA_H, AREA_W, canvasScale, type Layout } from './cutPreviewLayout';
import { deviceMap, PASS, sortLines, traceLines } from './cutPreviewTrace';

const TRAVEL = { color: '#e6785a', alpha: 0x99 / 255, width: 1, dash: [3, 3] };
const DRAW = { color: '#22c55e', width: 1.5 };

/** Paints the layout's lines on a canvas of `px` device pixels per drawing unit, straight from the answer's arrays. */
export function paintLines(canvas: HTMLCanvasElement, layout: Layout, px: number): void {
  canvas.width = Math.round(AREA_W * px);
  canvas.height = Math.round(AREA_H * px);
  const ctx = canvas.getContext('2d');
  if (!ctx) return;
  // Widths and dashes are in drawing units; the points are mapped to device pixels as they are traced.
  const m = deviceMap(layout.transform, px);
  const pass = sortLines(layout.lines, m, TRAVEL.dash[0] * px);
  ctx.strokeStyle = TRAVEL.color;
  ctx.lineWidth = TRAVEL.width * px;
  let travels = traceLines(ctx, layout.lines, pass, PASS.shortTravel, m);
  ctx.setLineDash(TRAVEL.dash.map((v) => v * px));
  travels += traceLines(ctx, layout.lines, pass, PASS.travel, m);
  ctx.setLineDash([]);
  if (travels > 0) {
    // The travels went on opaque onto the empty canvas; bringing it all to
    // their colour's alpha at once makes crossings look as one translucent stroke.
    ctx.globalCompositeOperation = 'destination-in';
    ctx.fillStyle = `rgba(0, 0, 0, ${TRAVEL.alpha})`;
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    ctx.globalCompositeOperation = 'source-over';
  }
  ctx.strokeStyle = DRAW.color;
  ctx.lineWidth = DRAW.width * px;
  traceLines(ctx, layout.lines, pass, PASS.draw, m);
}

export function CutPreviewLines({ layout }: { layout: Layout }) {
  const ref = useRef<HTMLCanvasElement>(null);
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
    if (ref.current && px > 0) paintLines(ref.current, layout, px);
  }, [layout, px]);
  return <canvas ref={ref} className="pm-cut-preview-lines pm-cut-preview-layer" aria-hidden />;
}
