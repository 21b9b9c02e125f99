import { renderToString } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { EditorProvider, useEditorStore } from './EditorProvider';

function Reader() {
  useEditorStore((s) => s.tool);
  return null;
}

describe('EditorProvider', () => {
  it('refuses readers outside the provider', () => {
    expect(() => renderToString(<Reader />)).toThrow('useEditorStore must be used within <EditorProvider>');
  });

  it('shows only the loading text before the engine is ready', () => {
    expect(renderToString(<EditorProvider><Reader /></EditorProvider>))
      .toBe('<div class="pm-loading">Loading Korvantile…</div>');
  });
});
