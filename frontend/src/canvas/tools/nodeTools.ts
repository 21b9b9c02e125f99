import type { Editor } from '../../engine/editor';
import type { NodeRef } from '../../store/state';

/** One button of the rail's "Node tools" fly-out: the engine call it makes on the primary anchor. */
export interface NodeToolEntry {
  label: string;
  /** Reverse path works on the whole object; the rest act on the primary anchor. */
  needsNode: boolean;
  run(editor: Editor, id: number, node: NodeRef): void;
}

export const NODE_TOOLS: readonly NodeToolEntry[] = [
  { label: 'Break node', needsNode: true, run: (e, id, n) => e.breakAt(id, n.si, n.ai) },
  { label: 'Join endpoints', needsNode: true, run: (e, id, n) => e.joinEndpoints(id, n.si, 'last', n.si, 'first') },
  { label: 'Reverse path', needsNode: false, run: (e, id) => e.reversePath(id) },
  { label: 'Align handles', needsNode: true, run: (e, id, n) => e.alignHandles(id, n.si, n.ai) },
  { label: 'Equalize handles', needsNode: true, run: (e, id, n) => e.equalizeHandles(id, n.si, n.ai) },
];

/** Whether an entry can run: only with the node tool and a selected object, most also with a node selection. */
export function nodeToolEnabled(entry: NodeToolEntry, tool: string, selectedId: number | null, node: NodeRef | null): boolean {
  return tool === 'node' && selectedId !== null && (!entry.needsNode || node !== null);
}
