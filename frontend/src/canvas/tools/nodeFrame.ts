// Frames of a node drag: the artboard and every item as one picture kept
// between moves, the overlays drawn over it as in any frame. A move paints
// again only the region it changed (the segments next to the anchors it
// moved, as they were and as they are): the region is painted as a whole
// repaint would (the artboard and every item reaching into it, in order,
// on a scratch canvas of the frame's size) and that region of whole device
// pixels is laid on the canvas straight from the scratch. The kept picture
// is left behind during the drag (writing it while the canvas still holds
// a copy of it costs a copy of the whole picture a move); the regions it
// is behind by are painted into it when a frame needs the picture whole.
// So the frame has the pixels of a whole repaint while a move paints only
// what it changed. A filled path's fill changes only between its old and
// new segments, and a subpath away from the region adds nothing to the
// fill inside it, so the region paints just the subpaths that reach into it.
import type { Affine, RenderItem } from '../../engine/records';
import { type Box, itemExtent } from '../extent';
import {
  clearedContext, docMatrix, drawBoard, drawItems, drawOffArtboard, drawOverItems, type FrameInput, type FrameTargets,
  movingIds, outsideOf, sizeBackingStore,
} from '../frame';
import { multiply } from '../matrix';
import { changedAnchors, mapBox, meetsBox, pixelRegion, segmentsBox, subpathBox, takeRegion, unionBoxes } from './nodeChanges';
import { type LivePath, nodesPath } from './nodeDrag';
import type { Subpath } from './nodes';
import { drawToolOverlay, serialOf, toolOverlayKey, updateNodeMarks } from './overlay';
import type { CanvasRuntime } from '../runtime';

/** What a kept picture depends on besides its items and the live object's nodes. */
export interface PictureStamp {
  /** Changes whenever an image finishes loading. */
  images: number;
}

interface Kept {
  picture: HTMLCanvasElement;
  key: string;
  items: readonly RenderItem[];
  liveId: number;
  nodes: readonly Subpath[];
  /** The canvas's frame count when this drag last drew the canvas, what its overlays showed and the snap targets. */
  lastFrame: number;
  overlay: string;
  targets: FrameTargets | null;
  /** Where a region is painted before it is laid on the canvas or taken into the picture. */
  scratch?: HTMLCanvasElement;
  /** The region (device pixels) where the picture still shows the path as it was before the last moves. */
  behind: Box | null;
}

/** A mend of more than this share of the picture paints it whole. */
const MEND_AREA = 0.5;

const kept = new WeakMap<HTMLCanvasElement, Kept>();

/** Everything the picture shows but the items and the live nodes. */
function pictureKey(f: FrameInput, stamp: PictureStamp, live: RenderItem): string {
  const { scale, tx, ty } = f.view;
  // The object's outline past the artboard is drawn from its item, which a rest of the pointer reads again.
  const outside = outsideOf(f.editor).has(live.id) ? serialOf(live) : 0;
  return [serialOf(f.editor), live.id, outside, scale, tx, ty, f.width, f.height, f.dpr, f.showFill, f.showGrid,
    f.gridStyle, f.gridFactor, f.unit, f.editor.width, f.editor.height, f.editor.background() ?? '', stamp.images,
    f.theme.muted].join('|');
}

/** The same items but the live object's, which the live nodes draw. */
function sameStill(a: readonly RenderItem[], b: readonly RenderItem[], liveId: number): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) {
    if (a[i] !== b[i] && !(a[i].id === liveId && b[i].id === liveId)) return false;
  }
  return true;
}

/** How far the object's paint reaches past its path, in its own units: strokes with miter joins, the outline. */
function strokeReach(item: RenderItem, f: FrameInput): number {
  const stroke = item.stroke && Number.isFinite(item.stroke.width) ? item.stroke.width : 0;
  return 5 * stroke + 5 / f.view.scale;
}

/** What the overlays over the items show, as a text that changes whenever they may. */
function overlayKey(f: FrameInput, rt: CanvasRuntime): string {
  const id = (o: object | null | undefined) => (o ? serialOf(o) : 0);
  return JSON.stringify([id(f.guides), f.guidePreview, f.marquee, f.snappedCenter, f.snappedEnd, id(f.previewToolpath as object),
    id(f.regMarkOverlay as object), id(f.printerMargins as object), f.showMargins, id(f.selection), f.snapToCenters,
    f.showOpenEnds, id(f.theme), f.dragMatrix, toolOverlayKey(rt)]);
}

/**
 * A frame of a node drag, tool overlay included, from the kept pictures;
 * null when no node drag moves an object (the caller draws the frame as
 * usual). When the frame before was this drag's and its overlays stay as
 * they were, only the region the move changed is painted again on the
 * canvas; otherwise the pictures are laid on whole and the overlays drawn.
 */
export function drawNodeDragFrame(canvas: HTMLCanvasElement, f: FrameInput, stamp: PictureStamp,
  rt: CanvasRuntime): FrameTargets | null {
  const live = f.livePath as LivePath | null | undefined;
  if (!live || !('nodes' in live)) return null;
  const item = f.items.find((it) => it.id === live.id);
  if (!item) return null;
  const before = kept.get(canvas);
  const last = before ? { frame: before.lastFrame, key: before.key, overlay: before.overlay, targets: before.targets }
    : null;
  const changed = keptPicture(canvas, f, stamp, live, item);
  const k = kept.get(canvas);
  if (changed === null || !k) return null;
  const marks = updateNodeMarks(rt, f.dpr);
  const overlay = overlayKey(f, rt);
  const doc = docMatrix(f);
  const moving = movingIds(f);
  let targets: FrameTargets | null;
  if (last && last.targets && last.frame === rt.frames - 1 && last.key === k.key && last.overlay === overlay &&
    changed !== 'whole' && marks !== 'whole') {
    const region = unionBoxes(changed === 'same' ? null : changed, marks);
    targets = last.targets;
    const ctx = canvas.getContext('2d');
    if (region && ctx) {
      const [x0, y0, x1, y1] = region;
      // Where the picture is up to date, it is laid on; elsewhere the region is painted afresh and its
      // pixels put in place (drawn as an image, the scratch would be copied whole at its next write).
      const fresh = k.behind && meetsBox(k.behind, region);
      const scratch = fresh ? paintRegion(k, f, live, region) : null;
      if (fresh && !scratch) return null;
      if (scratch) ctx.putImageData(scratchContext(scratch)!.getImageData(x0, y0, x1 - x0, y1 - y0), x0, y0);
      ctx.save();
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.beginPath();
      ctx.rect(x0, y0, x1 - x0, y1 - y0);
      ctx.clip();
      if (!scratch) {
        ctx.clearRect(x0, y0, x1 - x0, y1 - y0);
        ctx.drawImage(k.picture, x0, y0, x1 - x0, y1 - y0, x0, y0, x1 - x0, y1 - y0);
      }
      targets = drawOverItems(ctx, f, doc, moving, 'moving');
      drawToolOverlay(ctx, rt, f.dpr, region);
      ctx.restore();
    }
  } else {
    if (!catchUp(k, f, live)) return null;
    const ctx = clearedContext(canvas, f);
    if (!ctx) return null;
    ctx.drawImage(k.picture, 0, 0);
    targets = drawOverItems(ctx, f, doc, moving, 'moving');
    drawToolOverlay(ctx, rt, f.dpr, true);
  }
  k.lastFrame = rt.frames;
  k.overlay = overlay;
  k.targets = targets;
  return targets;
}

/**
 * Takes in the changes since the picture was last painted: the region they
 * changed (device pixels; the picture is left behind there), 'same' when
 * nothing changed, 'whole' when the picture was painted again whole, or
 * null without a context.
 */
function keptPicture(canvas: HTMLCanvasElement, f: FrameInput, stamp: PictureStamp, live: LivePath,
  item: RenderItem): Box | 'same' | 'whole' | null {
  const key = pictureKey(f, stamp, item);
  let k = kept.get(canvas);
  if (k && k.key === key && k.liveId === live.id && sameStill(k.items, f.items, live.id)) {
    const region = mend(k, f, live, item);
    if (region !== false) {
      k.items = f.items;
      k.nodes = live.nodes;
      return region ?? 'same';
    }
  }
  const picture = k?.picture ?? document.createElement('canvas');
  const ctx = picture.getContext('2d');
  if (!ctx) return null;
  sizeBackingStore(picture, f.width, f.height, f.dpr);
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, picture.width, picture.height);
  const doc = docMatrix(f);
  const moving = movingIds(f);
  drawBoard(ctx, f, doc);
  drawItems(ctx, f, doc, 0, f.items.length, moving);
  drawOffArtboard(ctx, f, doc, outsideOf(f.editor), moving, 'all');
  k = { picture, key, items: f.items, liveId: live.id, nodes: live.nodes, lastFrame: -1, overlay: '', targets: null,
    scratch: k?.scratch, behind: null };
  kept.set(canvas, k);
  return 'whole';
}

/**
 * The region the drag changed since the picture was last painted, added to
 * where the picture is behind; false when a whole repaint is due.
 */
function mend(k: Kept, f: FrameInput, live: LivePath, item: RenderItem): Box | null | false {
  const changed = changedAnchors(k.nodes, live.nodes);
  if (!changed) return false;
  if (!changed.length) return null;
  // A dash pattern runs along the whole subpath: a moved anchor shifts it everywhere after.
  if (item.stroke?.dash?.length) return false;
  const local = unionBoxes(segmentsBox(k.nodes, changed), segmentsBox(live.nodes, changed));
  if (!local) return null;
  const reach = strokeReach(item, f);
  const m: Affine = multiply(docMatrix(f), item.transform);
  const w = k.picture.width, h = k.picture.height;
  const region = pixelRegion(mapBox(m, [local[0] - reach, local[1] - reach, local[2] + reach, local[3] + reach]), 2, w, h);
  if (!region) return null;
  const behind = unionBoxes(k.behind ? [...k.behind] : null, region)!;
  if ((behind[2] - behind[0]) * (behind[3] - behind[1]) > MEND_AREA * w * h) return false;
  k.behind = behind;
  return region;
}

/** Paints again where the picture is behind; false without a context. */
function catchUp(k: Kept, f: FrameInput, live: LivePath): boolean {
  if (!k.behind) return true;
  const region = k.behind;
  const from = paintRegion(k, f, live, region);
  const ctx = k.picture.getContext('2d');
  if (!from || !ctx) return false;
  takeRegion(ctx, from, region[0], region[1], region[2], region[3]);
  k.behind = null;
  return true;
}

/**
 * Paints a region (device pixels) as a whole repaint paints it, on the
 * scratch canvas, which it returns (null without a context); the scratch
 * outside the region is left as it comes.
 */
function paintRegion(k: Kept, f: FrameInput, live: LivePath, region: Box): HTMLCanvasElement | null {
  const item = f.items.find((it) => it.id === live.id);
  if (!item) return null;
  k.scratch ??= document.createElement('canvas');
  sizeBackingStore(k.scratch, f.width, f.height, f.dpr);
  const g = scratchContext(k.scratch);
  if (!g) return null;
  const reach = strokeReach(item, f);
  const doc = docMatrix(f);
  const m: Affine = multiply(doc, item.transform);
  const r = f.dpr, { scale, tx, ty } = f.view;
  const world: Box = [(region[0] / r - tx) / scale, (region[1] / r - ty) / scale,
    (region[2] / r - tx) / scale, (region[3] / r - ty) / scale];
  const reaches = (sp: Subpath) => {
    const b = subpathBox(sp);
    return !!b && meetsBox(mapBox(m, [b[0] - reach, b[1] - reach, b[2] + reach, b[3] + reach]), region);
  };
  const nodes = live.nodes;
  const part: LivePath = { id: live.id, nodes, get path() { return nodesPath(nodes, (si) => reaches(nodes[si])); } };
  const hit = f.items.filter((it) => it.id === live.id || meetsWorld(itemExtent(it), world));
  const piece: FrameInput = { ...f, items: hit, livePath: part };
  const moving = movingIds(f);
  const [x0, y0, x1, y1] = region;
  // The items are painted on a canvas of the frame's size and only their region is taken: clipped
  // to the region itself, the canvas would cut curves at its edges and round some pixels apart.
  g.setTransform(1, 0, 0, 1, 0, 0);
  g.clearRect(x0, y0, x1 - x0, y1 - y0);
  g.save();
  g.beginPath();
  g.rect(x0, y0, x1 - x0, y1 - y0);
  g.clip();
  drawBoard(g, piece, doc);
  g.restore();
  drawItems(g, piece, doc, 0, hit.length, moving);
  drawOffArtboard(g, piece, doc, outsideOf(f.editor), moving, 'all');
  return k.scratch;
}

/** The scratch canvas's context, kept in memory: its pixels are read back after each paint. */
function scratchContext(scratch: HTMLCanvasElement): CanvasRenderingContext2D | null {
  return scratch.getContext('2d', { willReadFrequently: true });
}

/** An item paints inside the area, or its box cannot be told. */
function meetsWorld(b: Box | null, area: Box): boolean {
  return !b || meetsBox(b, area);
}
