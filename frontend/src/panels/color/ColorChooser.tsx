import { X } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { objectItem } from '../../store/objectItems';
import { fields } from '../../store/slices';
import { Segmented } from '../inspector/Segmented';
import {
  cmykToRgb, type Hsv, hexToRgb, hslToRgb, hsvToRgb, normalizeHex, type Rgb, rgbToCmyk, rgbToHex, rgbToHsl, rgbToHsv,
} from '../../store/colors';
import { chooserColor } from './palette';

type Target = 'paint' | 'hatch' | 'shadow';

interface EyeDropperLike { open(): Promise<{ sRGBHex: string }> }

const num = (text: string) => {
  const n = Number(text);
  return Number.isFinite(n) ? n : 0;
};
const round = (n: number) => String(Math.round(n));

/** The floating colour chooser for paint, a shadow or a line fill. */
export function ColorChooser() {
  const open = useEditorStore((s) => s.colorChooserOpen);
  if (!open) return null;
  return <ChooserPanel />;
}

function ChooserPanel() {
  const store = useStore();
  const state = useEditorStore(fields('selectedId', 'activePaint', 'docChange', 'colorChooserTarget', 'fillColor',
    'strokeColor'));
  const { selectedId, activePaint, docChange } = state;
  const editor = store.editor;
  const target = (['hatch', 'shadow'].includes(state.colorChooserTarget) ? state.colorChooserTarget : 'paint') as Target;
  const effectColor = (): string | undefined => {
    if (selectedId === null) return undefined;
    const rec = target === 'hatch' ? editor.objectHatch(selectedId) : target === 'shadow' ? editor.objectShadow(selectedId) : undefined;
    return rec && typeof rec.color === 'string' ? rec.color : undefined;
  };
  const shownHex = () => chooserColor(target, activePaint,
    selectedId !== null ? objectItem(editor, selectedId) : undefined, effectColor(),
    activePaint === 'fill' ? state.fillColor : state.strokeColor);
  const [hsv, setHsv] = useState<Hsv>(() => rgbToHsv(hexToRgb(shownHex())!));
  const [pos, setPos] = useState({ x: 96, y: 96 });
  const [hexText, setHexText] = useState<string | null>(null);
  const close = () => store.setDialogOpen('colorChooserOpen', false);

  useEffect(() => {
    setHsv(rgbToHsv(hexToRgb(shownHex())!));
    // Only a new target, paint or primary object resets the shown colour; revisions do not.
  }, [target, activePaint, selectedId]); // eslint-disable-line react-hooks/exhaustive-deps

  useEffect(() => {
    if (target !== 'paint' && effectColor() === undefined) close();
  }, [docChange, target, selectedId]); // eslint-disable-line react-hooks/exhaustive-deps

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => { if (e.key === 'Escape') close(); };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }); // eslint-disable-line react-hooks/exhaustive-deps

  const applyHex = (hex: string, commit: boolean) => {
    if (target === 'paint') store.setPaint(activePaint, hex, commit);
    else store.setEffectColor(target, hex, commit);
  };
  const applyHsv = (next: Hsv, commit: boolean) => {
    setHsv(next);
    applyHex(rgbToHex(hsvToRgb(next)), commit);
  };
  const applyRgb = (rgb: Rgb) => {
    const hex = rgbToHex(rgb);
    setHsv(rgbToHsv(hexToRgb(hex)!));
    applyHex(hex, true);
  };
  const rgb = hsvToRgb(hsv);
  const hex = rgbToHex(rgb);
  const exact = hexToRgb(hex)!;
  const hsl = rgbToHsl(exact);
  const cmyk = rgbToCmyk(exact);
  const dropper = (window as unknown as { EyeDropper?: new () => EyeDropperLike }).EyeDropper;

  const drag = useRef<{ dx: number; dy: number } | null>(null);
  const field = (label: string, value: string, onChange: (text: string) => void, max: number) => (
    <label className="pm-chooser-field">
      <span>{label}</span>
      <input type="number" min={0} max={max} value={value} onChange={(e) => onChange(e.target.value)} />
    </label>
  );

  return (
    <div className="pm-chooser" role="dialog" aria-label="Color Chooser" style={{ left: pos.x, top: pos.y }}>
      <div className="pm-chooser-header"
        onPointerDown={(e) => {
          if ((e.target as HTMLElement).closest('button')) return;
          drag.current = { dx: e.clientX - pos.x, dy: e.clientY - pos.y };
          e.currentTarget.setPointerCapture?.(e.pointerId);
        }}
        onPointerMove={(e) => { if (drag.current) setPos({ x: e.clientX - drag.current.dx, y: e.clientY - drag.current.dy }); }}
        onPointerUp={() => { drag.current = null; }}>
        <span>Color Chooser</span>
        <button type="button" className="pm-icon-button" aria-label="Close" title="Close" onClick={close}><X aria-hidden /></button>
      </div>
      <div className="pm-chooser-top">
        {target === 'paint' ? (
          <Segmented label="Paint" value={activePaint} onChoose={store.setActivePaint}
            options={[{ value: 'fill', label: 'Fill' }, { value: 'stroke', label: 'Stroke' }]} />
        ) : <span>{target === 'hatch' ? 'Line fill' : 'Shadow'}</span>}
        <span className="pm-chooser-preview" title={hex} style={{ backgroundColor: hex }} />
      </div>
      <SvSquare hsv={hsv} onPick={applyHsv} />
      <HueBar hsv={hsv} onPick={applyHsv} />
      <div className="pm-chooser-fields">
        {field('R', round(rgb.r), (t) => applyRgb({ ...exact, r: num(t) }), 255)}
        {field('G', round(rgb.g), (t) => applyRgb({ ...exact, g: num(t) }), 255)}
        {field('B', round(rgb.b), (t) => applyRgb({ ...exact, b: num(t) }), 255)}
        {field('H', round(hsl.h), (t) => applyRgb(hslToRgb({ ...hsl, h: num(t) })), 360)}
        {field('S', round(hsl.s), (t) => applyRgb(hslToRgb({ ...hsl, s: num(t) })), 100)}
        {field('L', round(hsl.l), (t) => applyRgb(hslToRgb({ ...hsl, l: num(t) })), 100)}
        <label className="pm-chooser-field pm-chooser-hex">
          <span>#</span>
          <input value={hexText ?? hex.slice(1)} onFocus={() => setHexText(hex.slice(1))}
            onChange={(e) => {
              setHexText(e.target.value);
              const parsed = normalizeHex(e.target.value);
              if (parsed) applyRgb(hexToRgb(parsed)!);
            }}
            onBlur={() => setHexText(null)} />
        </label>
        {field('C', round(cmyk.c), (t) => applyRgb(cmykToRgb({ ...cmyk, c: num(t) })), 100)}
        {field('M', round(cmyk.m), (t) => applyRgb(cmykToRgb({ ...cmyk, m: num(t) })), 100)}
        {field('Y', round(cmyk.y), (t) => applyRgb(cmykToRgb({ ...cmyk, y: num(t) })), 100)}
        {field('K', round(cmyk.k), (t) => applyRgb(cmykToRgb({ ...cmyk, k: num(t) })), 100)}
      </div>
      <div className="pm-button-row">
        {dropper && (
          <button type="button" onClick={() => {
            new dropper().open().then((r) => {
              const picked = normalizeHex(r.sRGBHex);
              if (picked) applyRgb(hexToRgb(picked)!);
            }, () => undefined);
          }}>Pick</button>
        )}
        {target === 'paint' && <button type="button" onClick={() => store.setPaint(activePaint, null, true)}>None</button>}
      </div>
    </div>
  );
}

/** A pointer drag over an element: live values while moving, one more with a commit on release. */
function usePointerPick(onPick: (fx: number, fy: number, commit: boolean) => void) {
  const active = useRef(false);
  const at = (e: React.PointerEvent<HTMLElement>) => {
    const r = e.currentTarget.getBoundingClientRect();
    const fx = Math.min(1, Math.max(0, (e.clientX - r.left) / (r.width || 1)));
    const fy = Math.min(1, Math.max(0, (e.clientY - r.top) / (r.height || 1)));
    return [fx, fy] as const;
  };
  return {
    onPointerDown: (e: React.PointerEvent<HTMLElement>) => {
      active.current = true;
      e.currentTarget.setPointerCapture?.(e.pointerId);
      onPick(...at(e), false);
    },
    onPointerMove: (e: React.PointerEvent<HTMLElement>) => { if (active.current) onPick(...at(e), false); },
    onPointerUp: (e: React.PointerEvent<HTMLElement>) => {
      if (!active.current) return;
      active.current = false;
      onPick(...at(e), true);
    },
  };
}

function SvSquare({ hsv, onPick }: { hsv: Hsv; onPick: (h: Hsv, commit: boolean) => void }) {
  const handlers = usePointerPick((fx, fy, commit) => onPick({ h: hsv.h, s: fx * 100, v: (1 - fy) * 100 }, commit));
  return (
    <div className="pm-sv" aria-label="Saturation and value" role="slider" aria-valuenow={Math.round(hsv.s)}
      style={{ backgroundColor: `hsl(${hsv.h}, 100%, 50%)` }} {...handlers}>
      <span className="pm-sv-knob" style={{ left: `${hsv.s}%`, top: `${100 - hsv.v}%` }} />
    </div>
  );
}

function HueBar({ hsv, onPick }: { hsv: Hsv; onPick: (h: Hsv, commit: boolean) => void }) {
  const handlers = usePointerPick((fx, _fy, commit) => onPick({ ...hsv, h: fx * 360 }, commit));
  return (
    <div className="pm-hue" aria-label="Hue" role="slider" aria-valuenow={Math.round(hsv.h)} {...handlers}>
      <span className="pm-hue-knob" style={{ left: `${(hsv.h / 360) * 100}%` }} />
    </div>
  );
}
