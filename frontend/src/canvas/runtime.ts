// The canvas's live state between frames. Pointer and key handlers keep
// their state here and ask for frames through `redraw` instead of causing
// component updates.
import type { Affine, Point } from '../engine/records';
import type { EditorStore } from '../store/editorStore';
import type { FrameTargets, Marquee } from './frame';
import type { SnapResult, SnapTargets } from './snap';
import { snapPoint } from './snap';
import type { Handle } from './transforms';
import type { ToolDrag } from './tools/toolState';
import { gridStep, type ViewTransform } from './view';

export type Drag =
  | { mode: 'pan'; start: Point; view: ViewTransform; button: number; moved: boolean; menuAsked: boolean }
  | { mode: 'move'; start: Point; startScreen: Point; started: boolean; ids: number[]; recorded: Map<number, Affine>;
      box: number[] | null; deselectOnClick: number | null; delta: Point; duplicated: boolean }
  | { mode: 'scale'; handle: Handle; box: number[]; ids: number[]; recorded: Map<number, Affine>; matrix: Affine | null }
  | { mode: 'rotate'; center: Point; press: Point; ids: number[]; recorded: Map<number, Affine>; matrix: Affine | null }
  | { mode: 'marquee'; start: Point; end: Point }
  | ToolDrag;

export interface MenuItem {
  label: string;
  action: () => void;
  disabled?: boolean;
}

export interface OpenMenu {
  x: number;
  y: number;
  items: MenuItem[];
}

export interface CanvasRuntime {
  store: EditorStore;
  view: ViewTransform;
  size: { w: number; h: number };
  setView(v: ViewTransform): void;
  /** Asks for a frame: painted once at the next animation frame, however often it is asked. */
  redraw(): void;
  /** Paints a whole frame now, every item afresh. */
  paint(): void;
  /** Paints the frame asked for, now rather than at the next animation frame (the page benchmarks time one). */
  flush(): void;
  canvas(): HTMLCanvasElement | null;
  openMenu(menu: OpenMenu | null): void;
  menuOpen: boolean;
  drag: Drag | null;
  pointer: Point | null;
  hoverHandle: Handle | null;
  snapped: { center: Point | null; end: Point | null };
  targets: FrameTargets;
  marquee: Marquee | null;
  guidePreview: { kind: 'h' | 'v'; pos: number } | null;
  dragMatrix: Affine | null;
  /**
   * While set (a node drag on the move), frames keep the item list they
   * have instead of reading the dragged object's item again at every move.
   */
  holdItems: boolean;
  clipboard: { blob: string | null; count: number };
  nudgeTimer: ReturnType<typeof setTimeout> | null;
  spaceDown: boolean;
  /** A right-button press ended a pan: the platform's menu that follows is ignored. */
  suppressMenu: boolean;
  frames: number;
  /** Some picture of a very large drawing is still being painted a part a frame. */
  painting(): boolean;
}

/** The selection as the tools mean it: `selectedIds`, else the primary id, else nothing. */
export function selectionOf(store: EditorStore): number[] {
  const { selectedIds, selectedId } = store.getState();
  if (selectedIds.length) return selectedIds;
  return selectedId !== null ? [selectedId] : [];
}

export function snapTargets(rt: CanvasRuntime): SnapTargets {
  const s = rt.store;
  return {
    ends: rt.targets.ends, centers: rt.targets.centers, guides: s.guides,
    snapToGrid: s.snapToGrid, snapToGuides: s.snapToScaffold, snapToCenters: s.snapToCenters,
    gridStep: gridStep(s.unit, s.gridFactor), scale: rt.view.scale,
  };
}

/** Snaps a placed point and remembers what it snapped to, for the canvas to mark. */
export function snapFor(rt: CanvasRuntime, x: number, y: number, excludeId: number | null = null): SnapResult {
  const r = snapPoint(x, y, excludeId, snapTargets(rt));
  rt.snapped = { center: r.center, end: r.end ? [r.end.x, r.end.y] : null };
  return r;
}
