import { X } from 'lucide-react';
import { useEffect, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { placeBubble, type Rect } from './placement';
import { availableSteps, platformModifiers, tourSteps, type TourStep } from './steps';
import { tour } from './tourState';

const HOLE_GROW = 6;

function targetElement(step: TourStep | undefined): Element | null {
  return step?.target ? document.querySelector(`[data-tour="${step.target}"]`) : null;
}

function measure(el: Element | null): Rect | null {
  if (!el || !el.isConnected) return null;
  const r = el.getBoundingClientRect();
  if (r.width === 0 || r.height === 0) return null;
  return { left: Math.round(r.left), top: Math.round(r.top), width: Math.round(r.width), height: Math.round(r.height) };
}

function sameRect(a: Rect | null, b: Rect | null): boolean {
  return a === b || (!!a && !!b && a.left === b.left && a.top === b.top && a.width === b.width && a.height === b.height);
}

function inTextField(): boolean {
  const el = document.activeElement;
  return el instanceof HTMLTextAreaElement ||
    (el instanceof HTMLInputElement && !['checkbox', 'radio', 'button', 'submit'].includes(el.type));
}

export function Tour() {
  const state = useSyncExternalStore(tour.subscribe, tour.get);
  // The steps are filtered once, when the tour opens.
  const steps = useMemo(() => (state.open
    ? availableSteps(tourSteps(platformModifiers(navigator.platform)),
      (t) => document.querySelector(`[data-tour="${t}"]`) !== null)
    : []), [state.open]);
  if (!state.open || steps.length === 0) return null;
  const index = Math.min(state.step, steps.length - 1);
  return <TourBubble steps={steps} index={index} />;
}

function TourBubble({ steps, index }: { steps: TourStep[]; index: number }) {
  const step = steps[index];
  const last = index === steps.length - 1;
  const [rect, setRect] = useState<Rect | null>(() => measure(targetElement(step)));
  const [size, setSize] = useState({ width: 320, height: 160 });
  const [win, setWin] = useState({ width: window.innerWidth, height: window.innerHeight });
  const bubbleRef = useRef<HTMLDivElement>(null);
  const primaryRef = useRef<HTMLButtonElement>(null);

  const next = () => (last ? tour.end() : tour.goTo(index + 1));
  const back = () => index > 0 && tour.goTo(index - 1);

  // A new step is measured before it is drawn, then every frame.
  useLayoutEffect(() => {
    const measured = measure(targetElement(step));
    setRect((old) => (sameRect(old, measured) ? old : measured));
  }, [step]);

  useEffect(() => {
    targetElement(step)?.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    primaryRef.current?.focus();
    let frame = 0;
    const tick = () => {
      const measured = measure(targetElement(step));
      setRect((old) => (sameRect(old, measured) ? old : measured));
      setWin((old) => (old.width === window.innerWidth && old.height === window.innerHeight
        ? old : { width: window.innerWidth, height: window.innerHeight }));
      frame = requestAnimationFrame(tick);
    };
    frame = requestAnimationFrame(tick);
    return () => cancelAnimationFrame(frame);
  }, [step]);

  useLayoutEffect(() => {
    const el = bubbleRef.current;
    if (!el) return;
    const measured = { width: el.offsetWidth, height: el.offsetHeight };
    setSize((old) => (old.width === measured.width && old.height === measured.height ? old : measured));
  });

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (inTextField()) return;
      const actions: Record<string, () => void> = {
        Escape: () => tour.end(), ArrowRight: next, Enter: next, ' ': next, ArrowLeft: back,
      };
      const act = actions[e.key];
      if (!act) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      act();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  });

  const place = placeBubble(win, size, rect, step.side);
  const hole = rect && {
    left: rect.left - HOLE_GROW, top: rect.top - HOLE_GROW,
    width: rect.width + 2 * HOLE_GROW, height: rect.height + 2 * HOLE_GROW,
  };
  const arrowStyle = place.side && place.arrow !== null
    ? (place.side === 'left' || place.side === 'right' ? { top: place.arrow } : { left: place.arrow })
    : undefined;

  return (
    <div className="pm-tour" role="dialog" aria-modal="true" aria-labelledby="pm-tour-title">
      {hole ? <div className="pm-tour-hole" style={hole} /> : <div className="pm-tour-scrim" />}
      <div ref={bubbleRef} className="pm-tour-bubble" style={{ left: place.left, top: place.top }}>
        {arrowStyle && <span className={`pm-tour-arrow pm-tour-arrow-${place.side}`} style={arrowStyle} />}
        <div className="pm-tour-head">
          <h2 id="pm-tour-title" className="pm-tour-title">{step.title}</h2>
          <span className="pm-tour-count">{index + 1} / {steps.length}</span>
          <button type="button" className="pm-icon-button" aria-label="Close the tour" onClick={() => tour.end()}>
            <X aria-hidden />
          </button>
        </div>
        <p className="pm-tour-body">{step.body}</p>
        <div className="pm-tour-foot">
          {!last && <button type="button" className="pm-button" onClick={() => tour.end()}>Skip tour</button>}
          <span className="pm-toolbar-spacer" />
          <button type="button" className="pm-button" disabled={index === 0} onClick={back}>Back</button>
          <button ref={primaryRef} type="button" className="pm-button pm-button-primary" onClick={next}>
            {last ? 'Done' : 'Next'}
          </button>
        </div>
      </div>
    </div>
  );
}
