// The snapshot worker: a changed tab's project text checked for content and
// turned into UTF-8 bytes (a Blob of text, which the bridge sends as the
// text's bytes) off the page's main thread.
import { hasContent } from './snapshotContent';
import type { SnapshotAnswer, SnapshotRequest } from './snapshotMaker';

const scope = self as unknown as { onmessage: ((e: MessageEvent<SnapshotRequest>) => void) | null;
  postMessage(answer: SnapshotAnswer): void };

scope.onmessage = (e) => {
  const { id, json } = e.data;
  const content = hasContent(json);
  scope.postMessage({ id, content, doc: content ? new Blob([json], { type: 'text/plain;charset=utf-8' }) : null });
};
