// What the drawing tools keep between presses, per canvas: the pen's path
// in progress, the angle guide and the live preview of a drag.
import type { Point } from '../../engine/records';
import type { RoundDrag } from './roundTool';
import type { NodeRef } from '../../store/state';
import type { CanvasRuntime } from '../runtime';
import type { ArrowHandle, ArrowParams } from './arrow';
import type { CropDrag } from './crop';
import type { ProfileDrag } from './profile';
import type { ShadowHandleDrag } from './shadowHandle';
import type { AngleGuide } from './nodes';
import type { WeedDrag } from './weedTool';

export type ToolDrag =
  | { mode: 'create'; tool: string; start: Point; current: Point; alt: boolean; shift: boolean }
  | { mode: 'arrow-handle'; id: number; handle: ArrowHandle; params: ArrowParams; inverse: number[]; changed: boolean }
  | { mode: 'stroke'; tool: 'marker' | 'eraser'; points: Point[]; lastScreen: Point }
  | { mode: 'knife'; start: Point; end: Point; startScreen: Point; endScreen: Point }
  | { mode: 'node-move'; id: number; startScreen: Point; started: boolean; primary: NodeRef;
      starts: { ref: NodeRef; local: Point }[]; deselect: NodeRef | null }
  | { mode: 'handle-move'; id: number; ref: NodeRef; side: 'in' | 'out'; mirror: boolean }
  | { mode: 'handle-pull'; id: number; ref: NodeRef; startScreen: Point; started: boolean }
  | { mode: 'node-marquee'; id: number; start: Point; end: Point; adding: boolean }
  | { mode: 'pen-drag'; id: number; si: number; ai: number; startScreen: Point; started: boolean }
  | CropDrag
  | ProfileDrag
  | ShadowHandleDrag
  | RoundDrag
  | WeedDrag
  | { mode: 'orbit'; startScreen: Point; tilt: number; turn: number };

export const TOOL_DRAG_MODES = new Set(['create', 'arrow-handle', 'stroke', 'knife', 'node-move', 'handle-move',
  'handle-pull', 'node-marquee', 'pen-drag', 'crop-draw', 'crop-adjust', 'orbit', 'profile', 'shadow-handle', 'round',
  'weed-line']);

export function isToolDrag(drag: { mode: string } | null): drag is ToolDrag {
  return !!drag && TOOL_DRAG_MODES.has(drag.mode);
}

export interface ToolState {
  pen: { id: number; si: number } | null;
  /** The pen's rubber-band end in document units. */
  penTarget: Point | null;
  guide: AngleGuide | null;
  hoverArrow: ArrowHandle | null;
  lastTool: string;
}

const states = new WeakMap<CanvasRuntime, ToolState>();

export function toolState(rt: CanvasRuntime): ToolState {
  let s = states.get(rt);
  if (!s) {
    s = { pen: null, penTarget: null, guide: null, hoverArrow: null, lastTool: rt.store.getState().tool };
    states.set(rt, s);
  }
  return s;
}
