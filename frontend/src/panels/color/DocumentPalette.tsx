import clsx from 'clsx';
import { useMemo } from 'react';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { fields } from '../../store/slices';
import { paletteTooltip, readDocColors } from './palette';

/** Every colour the document uses; click to paint, right-click to select its objects. */
export function DocumentPalette() {
  const store = useStore();
  const { docChange, activePaint, fillColor, strokeColor } = useEditorStore(fields('docChange', 'activePaint', 'fillColor', 'strokeColor'));
  const editor = store.editor;
  const colors = useMemo(() => readDocColors(editor.documentColors()), [editor, docChange]);
  const current = (activePaint === 'fill' ? fillColor : strokeColor)?.toLowerCase() ?? null;
  return (
    <aside className="pm-palette" data-tour="palette" aria-label="Document colors">
      {colors.map((c) => (
        <button key={c.color} type="button" className={clsx('pm-swatch', c.color === current && 'pm-swatch-on')}
          title={paletteTooltip(c)} aria-label={c.color} style={{ backgroundColor: c.color }}
          onClick={() => store.setPaint(activePaint, c.color, true)}
          onContextMenu={(e) => {
            e.preventDefault();
            const ids = Array.from(editor.objectsWithColor(c.color));
            if (ids.length) store.setSelection(ids);
          }} />
      ))}
    </aside>
  );
}
