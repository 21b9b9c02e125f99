// The toolpath as `plot_preview` answers it when asked for its packed form:
// a small JSON header, then the points and the segments as arrays that are
// read where they lie, so a long job costs no object per point.
//
//   u32 n, n bytes of JSON {units, page, tools?, up_speed?, segments: S,
//   points: P, changes: [[segment, tool], ...]}, zero bytes to a multiple of
//   8, P x/y float64 pairs, S + 1 uint32 starts, S uint8 flags (bit 0 pen
//   down, bits 1-2 role: 0 cut, 1 draw, 2 ignore); little-endian.
import type { JobTool } from '../canvas/toolNames';

export type Point = [number, number];

export interface PackedToolpath {
  units: string;
  page: Point[];
  tools: JobTool[];
  up_speed?: number;
  /** Segment i runs over points starts[i] .. starts[i + 1] - 1 of `xy` (x, y interleaved). */
  xy: Float64Array;
  starts: Uint32Array;
  flags: Uint8Array;
  /** The tool changes in job order, each on its segment. */
  changes: { segment: number; tool: JobTool }[];
}

export const ROLES = ['cut', 'draw', 'ignore'] as const;

export const segmentCount = (tp: PackedToolpath): number => tp.flags.length;
export const penDown = (tp: PackedToolpath, i: number): boolean => (tp.flags[i] & 1) === 1;
export const roleOf = (tp: PackedToolpath, i: number): string => ROLES[(tp.flags[i] >> 1) & 3] ?? 'cut';

export const NO_TOOLPATH: PackedToolpath = {
  units: 'mm', page: [], tools: [], xy: new Float64Array(0), starts: new Uint32Array(1), flags: new Uint8Array(0),
  changes: [],
};

const MALFORMED = 'The toolpath preview could not be read.';

interface Header {
  units?: string;
  page?: Point[];
  tools?: JobTool[];
  up_speed?: number;
  segments?: number;
  points?: number;
  changes?: [number, JobTool][];
}

/** Reads the packed answer; the arrays are views into `bytes` when it is aligned, else into a copy. */
export function readPackedToolpath(bytes: Uint8Array): PackedToolpath {
  if (bytes.byteOffset % 8 !== 0) bytes = bytes.slice();
  if (bytes.length < 4) throw MALFORMED;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const n = view.getUint32(0, true);
  if (4 + n > bytes.length) throw MALFORMED;
  const head = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + n))) as Header;
  const segments = head.segments ?? 0;
  const points = head.points ?? 0;
  const at = Math.ceil((4 + n) / 8) * 8;
  if (at + points * 16 + (segments + 1) * 4 + segments !== bytes.length) throw MALFORMED;
  const base = bytes.byteOffset + at;
  return {
    units: head.units ?? 'mm', page: head.page ?? [], tools: head.tools ?? [], up_speed: head.up_speed,
    xy: new Float64Array(bytes.buffer, base, points * 2),
    starts: new Uint32Array(bytes.buffer, base + points * 16, segments + 1),
    flags: new Uint8Array(bytes.buffer, base + points * 16 + (segments + 1) * 4, segments),
    changes: (head.changes ?? []).map(([segment, tool]) => ({ segment, tool })),
  };
}
