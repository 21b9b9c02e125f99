import clsx from 'clsx';
import {
  ArrowLeftRight, ArrowRight, Brush, Circle, CircleDot, Combine, Crop, Equal, Eraser, Hand, Highlighter, Link, type LucideIcon,
  Maximize, MoveHorizontal, MousePointer2, Orbit, PenTool, Pentagon, Pipette, Scan, Scissors, Slash, Spline, Square, SquareDashed,
  SquaresUnite, Star, Type, Unlink, Waypoints, ZoomIn, ZoomOut,
} from 'lucide-react';
import { type ReactNode, useEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { pairOf, TOOLS, toolInfo, tooltip, VARIANT_PAIRS } from '../canvas/tools';
import { booleanItems } from '../dialogs/cutops/booleanItems';
import { NODE_TOOLS, nodeToolEnabled } from '../canvas/tools/nodeTools';
import { PaintSwatches } from '../panels/color/PaintSwatches';
import { useEditorStore, useStore } from '../store/EditorProvider';
import { fields } from '../store/slices';
import { placeBeside, usePlacement } from './menu/placement';
import { railColumns } from './railColumns';

const ICONS: Record<string, LucideIcon> = {
  select: MousePointer2, node: Spline, pen: PenTool, pan: Hand, orbit: Orbit, text: Type, marker: Highlighter,
  eraser: Eraser, profile: Brush, round: Waypoints, eyedropper: Pipette, knife: Scissors, crop: Crop,
  rect: Square, square: SquareDashed, ellipse: Circle, circle: CircleDot, line: Slash, polygon: Pentagon,
  star: Star, arrow: ArrowRight,
};

const NODE_ICONS: Record<string, LucideIcon> = {
  'Break node': Unlink, 'Join endpoints': Link, 'Reverse path': ArrowLeftRight, 'Align handles': MoveHorizontal,
  'Equalize handles': Equal,
};

function useWindowHeight(): number {
  const [height, setHeight] = useState(() => window.innerHeight);
  useEffect(() => {
    const onResize = () => setHeight(window.innerHeight);
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);
  return height;
}

/** Whether a window point lies in an element's box. */
function within(el: HTMLElement | null, x: number, y: number): boolean {
  if (!el) return false;
  const r = el.getBoundingClientRect();
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

/**
 * A rail button with its fly-out, shown while the pointer is over either or
 * the focus is in either. The fly-out is drawn outside the rail, on the
 * page's body, placed in window coordinates beside the button and measured
 * each time it opens (the rail may have scrolled): a list inside the
 * scrolling rail is clipped by it in the shipped webview even when it is
 * placed fixed. Whether the pointer is still there is read from its position
 * against both boxes, so disabled entries keep the list open too.
 */
function RailPair({ tour, label, button, children }: { tour?: string; label: string; button: ReactNode;
  children: ReactNode }) {
  const pair = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const [pointed, setPointed] = useState(false);
  const [focused, setFocused] = useState(false);
  const open = pointed || focused;
  const style = usePlacement(open, pair, list, placeBeside);
  useEffect(() => {
    if (!pointed) return;
    const move = (e: PointerEvent) => {
      if (!within(pair.current, e.clientX, e.clientY) && !within(list.current, e.clientX, e.clientY)) setPointed(false);
    };
    const gone = () => setPointed(false);
    window.addEventListener('pointermove', move);
    document.documentElement.addEventListener('pointerleave', gone);
    return () => {
      window.removeEventListener('pointermove', move);
      document.documentElement.removeEventListener('pointerleave', gone);
    };
  }, [pointed]);
  const inside = (node: EventTarget | null) =>
    node instanceof Node && (!!pair.current?.contains(node) || !!list.current?.contains(node));
  const focusHandlers = {
    onFocus: () => setFocused(true),
    onBlur: (e: React.FocusEvent) => { if (!inside(e.relatedTarget)) setFocused(false); },
  };
  return (
    <div ref={pair} className="pm-rail-pair" data-tour={tour} data-flyout={label}
      onPointerEnter={() => setPointed(true)} onPointerDown={() => setPointed(true)} {...focusHandlers}>
      {button}
      {createPortal(
        <div ref={list} className={clsx('pm-flyout', open && 'pm-flyout-open')} role="menu" aria-label={label}
          style={style} onPointerEnter={() => setPointed(true)}>{children}</div>,
        document.body,
      )}
    </div>
  );
}

function Flyout({ tour, label, icon: Icon, children }: { tour: string; label: string; icon: LucideIcon; children: ReactNode }) {
  return (
    <RailPair tour={tour} label={label}
      button={<button type="button" className="pm-tool" title={label} aria-label={label} aria-haspopup="menu"><Icon aria-hidden /></button>}>
      {children}
    </RailPair>
  );
}

function FlyoutItem({ label, title, icon: Icon, onClick, disabled }: { label: string; title?: string; icon: LucideIcon;
  onClick?: () => void; disabled?: boolean }) {
  return (
    <button type="button" role="menuitem" className="pm-tool pm-flyout-item" title={title ?? label} aria-label={label}
      disabled={disabled} onClick={onClick}><Icon aria-hidden /></button>
  );
}

/** The node tools' entries, enabled by the tool, the primary object and its chosen node. */
function NodeToolItems() {
  const store = useStore();
  const { tool, selectedId, nodeSel } = useEditorStore(fields('tool', 'selectedId', 'nodeSel'));
  return NODE_TOOLS.map((entry) => (
    <FlyoutItem key={entry.label} label={entry.label} icon={NODE_ICONS[entry.label]}
      disabled={!nodeToolEnabled(entry, tool, selectedId, nodeSel)}
      onClick={() => {
        if (selectedId === null) return;
        entry.run(store.editor, selectedId, nodeSel ?? { si: 0, ai: 0 });
        store.bump();
      }} />
  ));
}

function BooleanItems() {
  const store = useStore();
  const selectedIds = useEditorStore((s) => s.selectedIds);
  return booleanItems(store, selectedIds).map(({ label, icon, run, title }) => (
    <FlyoutItem key={label} label={label} title={title} icon={icon} disabled={!run} onClick={run} />
  ));
}

/** The tool buttons (variant pairs share one, showing the variant last chosen there), then Join and the fly-outs. */
export function ToolRail() {
  const store = useStore();
  const { tool, enable3d, iconSize } = useEditorStore(fields('tool', 'enable3d', 'iconSize'));
  const columns = railColumns(useWindowHeight(), iconSize);
  const [lastVariant, setLastVariant] = useState<Record<string, string>>({});
  useEffect(() => {
    const pair = pairOf(tool);
    if (pair) setLastVariant((v) => (v[pair[0]] === tool ? v : { ...v, [pair[0]]: tool }));
  }, [tool]);
  const toolButton = (id: string, shown: string, pressed: boolean) => {
    const info = toolInfo(shown)!;
    const Icon = ICONS[shown];
    return (
      <button type="button" title={tooltip(info)} aria-label={info.label} aria-pressed={pressed}
        data-tour={`tool-${id}`} className={clsx('pm-tool', pressed && 'pm-tool-active')}
        onClick={() => store.setTool(shown)}>
        <Icon aria-hidden />
      </button>
    );
  };
  const buttons = TOOLS.filter((t) => (!t.only3d || enable3d) && !VARIANT_PAIRS.some((p) => p[1] === t.tool));
  return (
    <nav className="pm-rail" data-tour="rail" data-columns={columns}
      style={{ gridTemplateColumns: `repeat(${columns}, auto)` }} aria-label="Tools">
      {buttons.map(({ tool: id }) => {
        const pair = pairOf(id);
        if (!pair) return <span key={id} className="pm-rail-cell">{toolButton(id, id, tool === id)}</span>;
        const shown = lastVariant[id] ?? id;
        return (
          <RailPair key={id} label={`${toolInfo(pair[0])!.label} and ${toolInfo(pair[1])!.label}`}
            button={toolButton(id, shown, pair.includes(tool))}>
            {pair.map((variant) => (
              <FlyoutItem key={variant} label={tooltip(toolInfo(variant)!)} icon={ICONS[variant]}
                onClick={() => store.setTool(variant)} />
            ))}
          </RailPair>
        );
      })}
      <div className="pm-rail-sep" role="separator" />
      <button type="button" className="pm-tool" data-tour="tool-join" title="Join (weld selected open paths into one outline) (J)"
        aria-label="Join" onClick={() => store.setDialogOpen('joinOpen', true)}>
        <Combine aria-hidden />
      </button>
      <Flyout tour="rail-nodes" label="Node tools" icon={Spline}>
        <NodeToolItems />
      </Flyout>
      <Flyout tour="rail-boolean" label="Boolean" icon={SquaresUnite}>
        <BooleanItems />
      </Flyout>
      <Flyout tour="rail-zoom" label="Zoom" icon={ZoomIn}>
        <FlyoutItem label="Zoom in" icon={ZoomIn} onClick={store.zoomIn} />
        <FlyoutItem label="Zoom out" icon={ZoomOut} onClick={store.zoomOut} />
        <FlyoutItem label="View artboard" icon={Maximize} onClick={store.zoomToFit} />
        <FlyoutItem label="View selected" icon={Scan} onClick={store.zoomToSelection} />
      </Flyout>
      <div className="pm-rail-sep" role="separator" />
      <PaintSwatches />
    </nav>
  );
}
