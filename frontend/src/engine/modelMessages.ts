// The messages between the page and the model worker. The page posts one
// request at a time per id; the worker answers each, strictly in arrival
// order.
import type { CompiledEngine } from './loader';
import type { EngineRecord } from './records';

export type ModelFormat = 'stl' | 'obj' | 'ply';

/** What `load` tells about a mesh. */
export interface ModelInfo {
  triangles: number;
  vertices: number;
  watertight: boolean;
  size: { x: number; y: number; z: number };
}

/** One subpath of a drawing, as the engine writes document paths. */
export interface DrawingSubpath {
  anchors: { point: { x: number; y: number }; handle_in?: { x: number; y: number }; handle_out?: { x: number; y: number } }[];
  closed: boolean;
}

export interface ModelDrawing {
  contours: DrawingSubpath[];
  silhouette: DrawingSubpath[];
  /** Milliseconds the worker took. */
  ms: number;
}

export type ModelRequest =
  // First of all, unanswered: the page's compiled engine (null: compile its own).
  | { type: 'engine'; engine: CompiledEngine }
  | { type: 'load'; id: number; bytes: ArrayBuffer; format: ModelFormat }
  | { type: 'render'; id: number; params: EngineRecord };

export type ModelAnswer =
  | { type: 'loaded'; id: number; info: ModelInfo }
  | { type: 'drawing'; id: number; contours: DrawingSubpath[]; silhouette: DrawingSubpath[]; ms: number }
  | { type: 'error'; id: number; message: string };

/** A thrown value as the sentence the panel shows. */
export function failureText(thrown: unknown): string {
  if (thrown instanceof Error) return thrown.message;
  return String(thrown);
}
