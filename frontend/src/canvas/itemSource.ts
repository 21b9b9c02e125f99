// Render items are the costliest engine answer the canvas asks for. They are
// kept per engine instance and its change count, so a selection, a tool or
// an overlay answer repaints from the kept list and only an engine call that
// may have changed the document asks again.
import type { Editor } from '../engine/editor';
import type { RenderItem } from '../engine/records';

export class ItemSource {
  private editor: Editor | null = null;
  private changes = -1;
  private items: RenderItem[] = [];

  of(editor: Editor): RenderItem[] {
    if (editor !== this.editor || editor.changeCount !== this.changes) {
      this.items = editor.renderItems();
      this.editor = editor;
      this.changes = editor.changeCount;
    }
    return this.items;
  }
}
