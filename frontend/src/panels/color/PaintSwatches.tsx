import clsx from 'clsx';
import { ArrowLeftRight, Ban } from 'lucide-react';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { objectItem } from '../../store/objectItems';
import { fields } from '../../store/slices';
import { cssToHex } from '../../store/colors';

/** The rail's fill and stroke swatches, swap and "Set … to none". */
export function PaintSwatches() {
  const store = useStore();
  const { fillColor, strokeColor, activePaint, selectedId } = useEditorStore(fields('fillColor', 'strokeColor', 'activePaint', 'selectedId', 'docChange'));
  const item = selectedId !== null ? objectItem(store.editor, selectedId) : undefined;
  const own = (c: unknown) => (typeof c === 'string' ? cssToHex(c).slice(0, 7) : null);
  const fill = item ? own(item.fill) : fillColor;
  const stroke = item ? own(item.stroke?.color) : strokeColor;
  const swatch = (kind: 'fill' | 'stroke', color: string | null) => {
    const name = kind === 'fill' ? 'Fill' : 'Stroke';
    return (
      <button type="button" aria-label={`${name} color`} title={`${name}: ${color ?? 'none'} (click to edit)`}
        aria-pressed={activePaint === kind}
        className={clsx('pm-paint-swatch', `pm-paint-${kind}`, color === null && 'pm-paint-none')}
        style={color ? { [kind === 'fill' ? 'backgroundColor' : 'borderColor']: color } : undefined}
        onClick={() => {
          store.setActivePaint(kind);
          store.openColorChooser('paint');
        }} />
    );
  };
  return (
    <div className="pm-rail-group pm-rail-color" data-tour="rail-color">
      {swatch('fill', fill)}
      {swatch('stroke', stroke)}
      <button type="button" className="pm-tool" aria-label="Swap fill and stroke" title="Swap fill and stroke"
        onClick={store.swapPaint}>
        <ArrowLeftRight aria-hidden />
      </button>
      <button type="button" className="pm-tool" aria-label={`Set ${activePaint} to none`}
        title={`Set ${activePaint} to none`} onClick={() => store.setPaint(activePaint, null, true)}>
        <Ban aria-hidden />
      </button>
    </div>
  );
}
