// Records that cross the engine boundary, with their camelCase fields.

export type Point = [number, number];

export type Guide =
  | { id: number; kind: 'h' | 'v'; pos: number }
  | { id: number; kind: 'line'; a: Point; b: Point };

/** Guides as the engine stores them (the ids are the front end's own). */
export type EngineGuide =
  | { kind: 'h' | 'v'; pos: number }
  | { kind: 'line'; a: Point; b: Point };

export type GridStyle = 'lines' | 'dots';

export interface ViewSettings {
  showGrid: boolean;
  snapToGrid: boolean;
  snapToGuides: boolean;
  snapToCenters: boolean;
  show3d: boolean;
  camTilt: number;
  camTurn: number;
  camPivot: Point | null;
  gridStyle: GridStyle;
  gridFactor: number;
  guides: EngineGuide[];
}

export type Unit = 'in' | 'mm';

/** Registration marks keep the project file's snake_case keys. */
export interface RegMarkSettings {
  enabled: boolean;
  shape: 'l20' | 'l9';
  offset: number;
  thickness: number;
  origin: string;
  placement: 'objects' | 'page';
  swap_dims: boolean;
  fsize_source: string;
  marker_orient: string;
}

export interface DocSettings {
  unit: Unit;
  regMarks: RegMarkSettings;
  showMargins: boolean;
}

/** Six numbers a, b, c, d, e, f of a 2-D affine map. */
export type Affine = [number, number, number, number, number, number];

export interface RenderStroke {
  color: string;
  width: number;
  cap: CanvasLineCap;
  join: CanvasLineJoin;
  dash?: number[];
  align: 'center' | 'inside' | 'outside';
}

export interface RenderPiece {
  d: string;
  fill: string;
}

/** The engine's drawing record of one object; optional fields are absent when empty. */
export interface RenderItem {
  id: number;
  name: string;
  transform: Affine;
  fill?: string;
  stroke?: RenderStroke;
  d: string;
  opacity: number;
  image?: { key: string; width: number; height: number };
  stroke_band?: string;
  stroke_d?: string;
  faces?: RenderPiece[];
  shadow?: RenderPiece[];
  hatch?: { d: string; color: string; width: number };
  fill_d?: string;
}

/**
 * The head of a render-items delta: the painting order when it changed
 * (else null) and the ids whose items left the list.
 */
export interface ItemsDeltaHead {
  order: number[] | null;
  removed: number[];
  /** In an answer in parts: whether this part completes the list (the order comes with it). */
  done?: boolean;
}

/** A render-items delta: its head, then the items that are new or changed. */
export type ItemsDelta = [ItemsDeltaHead, ...RenderItem[]];

export interface ObjectSummary {
  id: number;
  name: string;
  [field: string]: unknown;
}

export interface ExportPreset {
  id: string;
  label: string;
  /** File extension without the dot. */
  ext: string;
  status: "documented" | "unverified";
  note: string;
}

/** Any record whose fields a later part of the front end reads. */
export type EngineRecord = Record<string, unknown>;
