// The tools in rail order with their keys and labels, and the rule by which
// a key chooses a tool.

export interface ToolInfo {
  tool: string;
  key: string;
  label: string;
  only3d?: boolean;
}

export const TOOLS: readonly ToolInfo[] = [
  { tool: 'select', key: 's', label: 'Select' },
  { tool: 'node', key: 'n', label: 'Edit nodes' },
  { tool: 'pen', key: 'p', label: 'Pen' },
  { tool: 'pan', key: 'h', label: 'Pan (grab to move)' },
  { tool: 'orbit', key: 'v', label: 'Orbit (drag to turn the scene)', only3d: true },
  { tool: 'text', key: 't', label: 'Text' },
  { tool: 'marker', key: 'm', label: 'Marker (thick line)' },
  { tool: 'eraser', key: 'e', label: 'Eraser' },
  { tool: 'profile', key: 'w', label: 'Stroke Profile (variable width)' },
  { tool: 'round', key: 'c', label: 'Round corners (round or chamfer; pick corners, drag to set the size)' },
  { tool: 'eyedropper', key: 'i', label: 'Eyedropper (copy fill & stroke)' },
  { tool: 'knife', key: 'k', label: 'Knife (drag a line across paths to cut them into open pieces)' },
  { tool: 'crop', key: 'f', label: 'Crop (marquee the area to keep, then press Enter)' },
  { tool: 'rect', key: 'r', label: 'Rectangle' },
  { tool: 'square', key: 'r', label: 'Square' },
  { tool: 'ellipse', key: 'o', label: 'Ellipse' },
  { tool: 'circle', key: 'o', label: 'Circle' },
  { tool: 'line', key: 'l', label: 'Line' },
  { tool: 'polygon', key: 'g', label: 'Polygon' },
  { tool: 'star', key: 'x', label: 'Star' },
  { tool: 'arrow', key: 'b', label: 'Arrow (drag from tail to tip, then drag its handles to reshape)' },
];

/** Variant pairs share one rail button; the first of a pair names it. */
export const VARIANT_PAIRS: readonly [string, string][] = [['rect', 'square'], ['ellipse', 'circle']];

export const SHAPE_TOOLS = new Set(['rect', 'square', 'ellipse', 'circle', 'line', 'polygon', 'star', 'arrow']);

export function toolInfo(tool: string): ToolInfo | undefined {
  return TOOLS.find((t) => t.tool === tool);
}

export function tooltip(info: ToolInfo): string {
  return `${info.label} (${info.key.toUpperCase()})`;
}

export function pairOf(tool: string): [string, string] | undefined {
  return VARIANT_PAIRS.find((p) => p.includes(tool));
}

/** The tool a key chooses from the current tool, or nothing. */
export function toolForKey(key: string, current: string, enable3d: boolean): string | null {
  const k = key.toLowerCase();
  const matches = TOOLS.filter((t) => t.key === k && (!t.only3d || enable3d));
  if (matches.length === 0) return null;
  const pair = pairOf(matches[0].tool);
  if (pair && pair.includes(current)) return current === pair[0] ? pair[1] : pair[0];
  return matches[0].tool;
}

export function cursorFor(tool: string): string {
  if (tool === 'pan') return 'grab';
  if (tool === 'orbit') return 'move';
  if (tool === 'text') return 'text';
  if (tool === 'select' || tool === 'node') return 'default';
  return 'var(--pm-cursor-crosshair, crosshair)';
}

export const HANDLE_CURSORS: Record<string, string> = {
  nw: 'nwse-resize', se: 'nwse-resize', sw: 'nesw-resize', n: 'ns-resize', s: 'ns-resize',
  e: 'ew-resize', w: 'ew-resize',
};

// A curved double arrow, white under black, hot spot at its centre.
const ROTATE_SVG = "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32' viewBox='0 0 32 32'>" +
  "<g fill='none' stroke-linecap='round' stroke-linejoin='round'>" +
  "<path d='M9 20a9 9 0 0 1 14-11M23 12V8h-4M23 12a9 9 0 0 1-14 11M9 20v4h4' stroke='white' stroke-width='5'/>" +
  "<path d='M9 20a9 9 0 0 1 14-11M23 12V8h-4M23 12a9 9 0 0 1-14 11M9 20v4h4' stroke='black' stroke-width='2'/>" +
  '</g></svg>';
export const ROTATE_CURSOR = `url("data:image/svg+xml,${encodeURIComponent(ROTATE_SVG)}") 16 16, auto`;
