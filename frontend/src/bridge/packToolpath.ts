// For tests: a toolpath record packed as `plot_preview` packs it natively
// (see packedToolpath.ts), so that scripted answers can be written as the
// readable JSON record. One self-contained function: the page tests hand its
// source to the fake bridge in the browser.
import type { JobTool } from '../canvas/toolNames';

interface ToolpathRecord {
  units?: string;
  segments?: { pen?: string; points?: (number | null)[][]; attrs?: { role?: string } | null;
    tool_change?: JobTool | null }[];
  page?: (number | null)[][];
  tools?: JobTool[];
  up_speed?: number | null;
}

export function packToolpath(record: ToolpathRecord): Uint8Array {
  const segments = record.segments ?? [];
  const changes: [number, JobTool][] = [];
  let points = 0;
  segments.forEach((s, i) => {
    points += (s.points ?? []).length;
    if (s.tool_change) changes.push([i, s.tool_change]);
  });
  const header: Record<string, unknown> = { units: record.units ?? 'mm', page: record.page ?? [] };
  if (record.tools?.length) header.tools = record.tools;
  if (typeof record.up_speed === 'number') header.up_speed = record.up_speed;
  Object.assign(header, { segments: segments.length, points, changes });
  const head = new TextEncoder().encode(JSON.stringify(header));
  const at = Math.ceil((4 + head.length) / 8) * 8;
  const out = new Uint8Array(at + points * 16 + (segments.length + 1) * 4 + segments.length);
  new DataView(out.buffer).setUint32(0, head.length, true);
  out.set(head, 4);
  const xy = new Float64Array(out.buffer, at, points * 2);
  const starts = new Uint32Array(out.buffer, at + points * 16, segments.length + 1);
  const flags = new Uint8Array(out.buffer, at + points * 16 + (segments.length + 1) * 4, segments.length);
  const roles = ['cut', 'draw', 'ignore'];
  let k = 0;
  segments.forEach((s, i) => {
    for (const p of s.points ?? []) {
      xy[k * 2] = typeof p[0] === 'number' ? p[0] : NaN;
      xy[k * 2 + 1] = typeof p[1] === 'number' ? p[1] : NaN;
      k++;
    }
    starts[i + 1] = k;
    const role = Math.max(0, roles.indexOf(s.attrs?.role ?? 'cut'));
    flags[i] = (s.pen === 'down' ? 1 : 0) | (role << 1);
  });
  return out;
}
