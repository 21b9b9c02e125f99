// The in-place text editor: a transparent text area laid over the canvas
// where the outlines are drawn. Typing outlines the words natively 40 ms
// after the last keystroke (the canvas redraws, nothing is committed);
// finishing outlines them once more and commits the whole edit as one step.
// A keystroke sizes the area from the font's advances, so it never waits
// for the page's layout; an outline is on the canvas in the next frame, and
// the panels hear of it after that frame.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { failureText } from '../bridge/invoke';
import { IDENTITY, toAffine, translate } from '../canvas/matrix';
import type { Affine, Point } from '../engine/records';
import type { EditorStore } from '../store/editorStore';
import { NewestRequest } from '../store/latestRequest';
import { outlineOf } from './apply';
import { baselineOffset, cssMatrix, editorBox, editorSize } from './editorBox';
import { defaultFamily, ensurePageFont, knownFamilies, onFontsChanged } from './fonts';
import { cssFamily, metaRecord, newTextMeta, outlineKey, readTextMeta, type TextMeta } from './meta';
import { type EditRequest, registerTextEditor } from './session';
import './text.css';

export const TYPING_DEBOUNCE_MS = 40;

interface Session {
  id: number | null;
  origin: Point;
  transform: Affine;
  meta: TextMeta;
  opened: number;
}

function cssFont(meta: TextMeta, px: number): string {
  return `${meta.italic ? 'italic ' : ''}${meta.weight} ${px}px ${cssFamily(meta.family)}, sans-serif`;
}

let probe: CanvasRenderingContext2D | null = null;
function probeFor(font: string): CanvasRenderingContext2D | null {
  probe ??= document.createElement('canvas').getContext('2d');
  if (probe) probe.font = font;
  return probe;
}

function lineMetrics(font: string): { ascent?: number; descent?: number } {
  const ctx = probeFor(font);
  if (!ctx) return {};
  const m = ctx.measureText('Hg');
  return { ascent: m.fontBoundingBoxAscent, descent: m.fontBoundingBoxDescent };
}

/** A run's advance in the area's font with its letter spacing, which the page adds after every character. */
function advances(font: string, letterSpacing: number): (run: string) => number {
  const ctx = probeFor(font);
  if (!ctx) return () => 0;
  const native = 'letterSpacing' in ctx;
  if (native) ctx.letterSpacing = `${letterSpacing}px`;
  return (run) => ctx.measureText(run).width + (native ? 0 : letterSpacing * [...run].length);
}

interface Props {
  store: EditorStore;
  view: { scale: number; tx: number; ty: number };
  /** Asks the canvas for a frame. */
  redraw: () => void;
}

export function TextEditLayer({ store, view, redraw }: Props) {
  const [session, setSession] = useState<Session | null>(null);
  const [, setFontTick] = useState(0);
  const live = useRef<Session | null>(null);
  const area = useRef<HTMLTextAreaElement>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const sent = useRef<TextMeta | null>(null);
  const storeRef = useRef(store);
  storeRef.current = store;
  const redrawRef = useRef(redraw);
  redrawRef.current = redraw;
  // The panels' update after an outline, once the frame that shows it is painted.
  const panelsDue = useRef<number | null>(null);
  const refreshAfterFrame = (): void => {
    redrawRef.current();
    if (panelsDue.current !== null) return;
    panelsDue.current = requestAnimationFrame(() => {
      setTimeout(() => {
        panelsDue.current = null;
        storeRef.current.refresh();
      }, 0);
    });
  };

  /** Stores an outline: a new text is created and selected, an existing one updated. */
  const place = (s: Session, meta: TextMeta, d: string): void => {
    const st = storeRef.current;
    if (s.id === null) {
      s.id = st.editor.addText(s.origin[0], s.origin[1], metaRecord(meta), d);
      st.setSelection([s.id]);
    } else {
      st.editor.updateText(s.id, metaRecord(meta), d);
    }
  };

  const newest = useMemo(() => new NewestRequest<string>((r) => {
    const s = live.current;
    const meta = sent.current;
    if (!s || !meta) return;
    if (!r.ok) {
      console.warn(`text outline: ${failureText(r.error)}`);
      return;
    }
    try {
      place(s, meta, r.value);
    } catch (e) {
      console.warn(`text outline: ${failureText(e)}`);
      return;
    }
    refreshAfterFrame();
  }), []);

  const clearTimer = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };

  const finish = (): void => {
    const s = live.current;
    if (!s) return;
    live.current = null;
    sent.current = null;
    clearTimer();
    newest.disown();
    setSession(null);
    const st = storeRef.current;
    if (s.meta.content.trim() === '') {
      if (s.id !== null) st.editor.removeObject(s.id);
      st.setSelection([]);
      st.bump();
      return;
    }
    const meta = s.meta;
    outlineOf(meta).then((d) => {
      place(s, meta, d);
      if (s.id !== null) st.setSelection([s.id]);
    }, (e: unknown) => console.warn(`text outline: ${failureText(e)}`))
      .finally(() => st.bump());
  };
  const finishRef = useRef(finish);
  finishRef.current = finish;

  const outlineNow = (): void => {
    timer.current = null;
    const s = live.current;
    if (!s || s.meta.content.trim() === '') return;
    const meta = s.meta;
    sent.current = meta;
    newest.start(outlineKey(meta), () => outlineOf(meta));
  };

  useEffect(() => {
    const open = (r: EditRequest): void => {
      finishRef.current();
      const editor = storeRef.current.editor;
      let s: Session;
      const record = r.id !== null ? editor.textMeta(r.id) : undefined;
      if (r.id !== null && record) {
        s = { id: r.id, origin: r.origin, transform: toAffine(editor.objectTransform(r.id)) ?? IDENTITY,
          meta: readTextMeta(record), opened: performance.now() };
      } else {
        const family = defaultFamily(knownFamilies());
        if (family === null) return;
        s = { id: null, origin: r.origin, transform: translate(r.origin[0], r.origin[1]), meta: newTextMeta(family),
          opened: performance.now() };
      }
      live.current = s;
      setSession({ ...s });
      void ensurePageFont(s.meta.family, s.meta.weight, s.meta.italic);
    };
    registerTextEditor(open);
    const off = onFontsChanged(() => setFontTick((n) => n + 1));
    return () => {
      registerTextEditor(null);
      off();
      finishRef.current();
    };
  }, []);

  // Opening focuses the area with all its text selected; a press anywhere else finishes.
  const opened = session?.opened;
  useLayoutEffect(() => {
    if (opened === undefined || !area.current) return;
    area.current.focus();
    area.current.select();
    const outside = (e: PointerEvent) => {
      if (e.target !== area.current) finishRef.current();
    };
    document.addEventListener('pointerdown', outside, true);
    return () => document.removeEventListener('pointerdown', outside, true);
  }, [opened]);

  const box = session ? editorBox({ view, transform: session.transform, size: session.meta.size,
    leading: session.meta.leading, tracking: session.meta.tracking }) : null;
  const font = session && box ? cssFont(session.meta, box.fontSize) : '';

  if (!session || !box) return null;
  const metrics = lineMetrics(font);
  const shift = box.fontSize - baselineOffset(box.lineHeight, metrics.ascent, metrics.descent);
  const size = editorSize(session.meta.content, advances(font, box.letterSpacing), box.fontSize, box.lineHeight);
  return (
    <textarea ref={area} className="pm-text-edit" aria-label="Text" rows={1} wrap="off" spellCheck={false}
      value={session.meta.content}
      style={{
        font, lineHeight: `${box.lineHeight}px`, letterSpacing: `${box.letterSpacing}px`,
        width: `${size.width}px`, height: `${size.height}px`,
        textAlign: session.meta.align, transform: cssMatrix(box.matrix, shift),
      }}
      onChange={(e) => {
        const s = live.current;
        if (!s) return;
        s.meta = { ...s.meta, content: e.target.value };
        setSession({ ...s });
        clearTimer();
        timer.current = setTimeout(outlineNow, TYPING_DEBOUNCE_MS);
      }}
      onKeyDown={(e) => {
        e.stopPropagation();
        if (e.key === 'Escape' || (e.key === 'Enter' && (e.ctrlKey || e.metaKey))) {
          e.preventDefault();
          finish();
        }
      }} />
  );
}
