// The Objects panel's rows from the engine's layer tree, and what a drop
// of one row on another asks the engine to do.
import { readPlot } from '../../dialogs/plotSettings/plotSettings';

export interface TreeObject { id: number; name: string; visible: boolean; locked: boolean }
export interface TreeLayer { id: number; name: string; isGroup: boolean; visible: boolean; locked: boolean;
  objects: TreeObject[] }

export type Row =
  | { kind: 'object'; key: string; object: TreeObject; layer: TreeLayer; inGroup: boolean }
  | { kind: 'group'; key: string; layer: TreeLayer };

const bool = (v: unknown, d: boolean) => (typeof v === 'boolean' ? v : d);

export function readTree(list: unknown): TreeLayer[] {
  if (!Array.isArray(list)) return [];
  return list.filter((l) => l && typeof l === 'object' && typeof l.id === 'number').map((l) => ({
    id: l.id, name: String(l.name ?? ''), isGroup: l.isGroup === true, visible: bool(l.visible, true),
    locked: bool(l.locked, false),
    objects: (Array.isArray(l.objects) ? l.objects : []).filter((o: unknown) => o && typeof (o as TreeObject).id === 'number')
      .map((o: Record<string, unknown>) => ({ id: o.id as number, name: String(o.name ?? ''), visible: bool(o.visible, true),
        locked: bool(o.locked, false) })),
  }));
}

/** Top of the stack first; a collapsed group shows only its own row. */
export function buildRows(tree: readonly TreeLayer[], collapsed: ReadonlySet<number>): Row[] {
  const rows: Row[] = [];
  for (let i = tree.length - 1; i >= 0; i--) {
    const layer = tree[i];
    if (layer.isGroup) {
      rows.push({ kind: 'group', key: `g${layer.id}`, layer });
      if (collapsed.has(layer.id)) continue;
    }
    for (let k = layer.objects.length - 1; k >= 0; k--) {
      rows.push({ kind: 'object', key: `o${layer.objects[k].id}`, object: layer.objects[k], layer, inGroup: layer.isGroup });
    }
  }
  return rows;
}

export const rowIds = (row: Row): number[] => (row.kind === 'object' ? [row.object.id] : row.layer.objects.map((o) => o.id));

export type DropAction =
  | { op: 'moveLayer'; id: number; before: number }
  | { op: 'moveObject'; id: number; group: number; before: number }
  | { op: 'extract'; id: number; before: number }
  | null;

/**
 * The place just under which the moved unit lands: the target itself when
 * dropped below it, else the unit just above the target (0 at the top),
 * leaving the moved one out of that lookup. `list` is bottom first.
 */
function beforeFor(list: readonly number[], target: number, moved: number, below: boolean): number {
  if (below) return target;
  const others = list.filter((x) => x !== moved);
  const i = others.indexOf(target);
  return i >= 0 && i + 1 < others.length ? others[i + 1] : 0;
}

export function dropAction(tree: readonly TreeLayer[], dragged: Row, target: Row, below: boolean): DropAction {
  if (dragged.key === target.key) return null;
  const layers = tree.map((l) => l.id);
  const targetInGroup = target.kind === 'object' && target.inGroup;
  if (dragged.kind === 'group' || !dragged.inGroup) {
    const moved = dragged.layer.id;
    if (!targetInGroup) {
      const at = target.layer.id;
      if (at === moved) return null;
      return { op: 'moveLayer', id: moved, before: beforeFor(layers, at, moved, below) };
    }
    if (dragged.kind === 'group') return null;
  }
  const object = (dragged as Extract<Row, { kind: 'object' }>).object.id;
  if (targetInGroup) {
    const group = target.layer;
    const members = group.objects.map((o) => o.id);
    return { op: 'moveObject', id: object, group: group.id,
      before: beforeFor(members, (target as Extract<Row, { kind: 'object' }>).object.id, object, below) };
  }
  return { op: 'extract', id: object, before: beforeFor(layers, target.layer.id, -1, below) };
}

/** The badge's title, or null when the object has no plot settings of its own. */
export function plotBadgeTitle(rec: unknown): string | null {
  if (!rec || typeof rec !== 'object') return null;
  const p = readPlot(rec);
  if (p.role === 'cut' && p.force === undefined && p.speed === undefined && p.passes === undefined) return null;
  let t = `Plot: ${p.role}`;
  if (p.force !== undefined) t += ` · force ${p.force}`;
  if (p.speed !== undefined) t += ` · speed ${p.speed}`;
  if (p.passes !== undefined) t += ` · ${p.passes} passes`;
  return `${t} (edit)`;
}

export const GROUP_BADGE_TITLE = 'Plot settings set on group members (edit)';
