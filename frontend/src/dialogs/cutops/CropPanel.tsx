import { applyCropBox, cancelCropBox, readCrop } from '../../canvas/tools/crop';
import { FloatingPanel } from '../../panels/FloatingPanel';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { unitOf } from '../../store/slices';
import { fromPx, toPx } from '../../store/units';

/** The floating Crop panel, shown while the crop tool has a box. */
export function CropPanel() {
  const store = useStore();
  const { cropRect, unit } = useEditorStore((s) => ({ cropRect: s.tool === 'crop' ? s.cropRect : null, unit: unitOf(s) }));
  const rect = cropRect ? readCrop(cropRect) : null;
  if (!rect) return null;
  const shown = (px: number) => String(Number(fromPx(px, unit).toFixed(3)));
  const put = (next: typeof rect) => store.setCropRect(next);
  // W and H must stay above 0; a value that is not is not taken.
  const fields: { label: string; value: number; set: (v: number) => void }[] = [
    { label: 'X', value: rect.x0, set: (v) => put({ ...rect, x0: v, x1: v + rect.x1 - rect.x0 }) },
    { label: 'Y', value: rect.y0, set: (v) => put({ ...rect, y0: v, y1: v + rect.y1 - rect.y0 }) },
    { label: 'W', value: rect.x1 - rect.x0, set: (v) => { if (v > 0) put({ ...rect, x1: rect.x0 + v }); } },
    { label: 'H', value: rect.y1 - rect.y0, set: (v) => { if (v > 0) put({ ...rect, y1: rect.y0 + v }); } },
  ];
  return (
    <FloatingPanel label="Crop" style={{ left: 140, bottom: 48 }}>
      <div className="pm-array-fields">
        {fields.map((f) => {
          const label = `${f.label} (${unit})`;
          return (
            <label key={f.label} className="pm-array-field">
              <span>{label}</span>
              <input type="number" aria-label={label} step={unit === 'in' ? 0.05 : 1} value={shown(f.value)}
                onChange={(e) => {
                  const v = e.target.value.trim() === '' ? Number.NaN : Number(e.target.value);
                  if (Number.isFinite(v)) f.set(toPx(v, unit));
                }} />
            </label>
          );
        })}
      </div>
      <p className="pm-dialog-note">Everything outside the box is removed. Drag the box or its handles to adjust it.</p>
      <div className="pm-dialog-buttons">
        <button type="button" className="pm-button" onClick={() => cancelCropBox(store)}>Cancel (Esc)</button>
        <button type="button" className="pm-button pm-button-primary" onClick={() => applyCropBox(store)}>Apply (Enter)</button>
      </div>
    </FloatingPanel>
  );
}
