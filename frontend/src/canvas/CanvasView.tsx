import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useEditorStore, useStore } from '../store/EditorProvider';
import { activeProjectOf, selectedOf, show3dOf } from '../store/slices';
import type { StoreState } from '../store/state';
import type { EditorStore } from '../store/editorStore';
import { ContextMenu } from './ContextMenu';
import { SurfacePlace } from './surfacePlace';
import { exposeForTests } from './e2eHook';
import { drawFrame, drawRuler, type FrameInput, readTheme } from './frame';
import { SceneLayers } from './layers';
import { liveNodePath } from './tools/nodeDrag';
import { drawNodeDragFrame } from './tools/nodeFrame';
import { ImageCache } from './images';
import { ItemSource } from './itemSource';
import { handleKey, handleKeyUp } from './keys';
import { PrinterOverlaySource, RegMarkOverlaySource } from './overlayData';
import { PathCache } from './paint';
import { handleUnder, move, openContextMenu, press, release, setObjectMenuBuilder } from './pointer';
import { buildCommands, commandSubject, commandTargets, enabledEntries } from './tools/commandList';
import { type CanvasRuntime, type OpenMenu, selectionOf, snapFor } from './runtime';
import { cursorFor, HANDLE_CURSORS, ROTATE_CURSOR } from './tools';
import { fitRect, INITIAL_VIEW, toWorld, wheelFactor, ZOOM_STEP, zoomAbout, type ViewTransform } from './view';
import { TOOL_HINTS } from './hints';
import { setEditMenuBuilder } from '../shell/menu/editMenu';
import { arrowHandleUnder, doubleClickTool, hoverTool, onGizmo, toolChanged } from './tools/interact';
import { weedCursor } from './tools/weedTool';
import { drawToolOverlay } from './tools/overlay';
import { toolHint } from './tools/hints';
import { toolState } from './tools/toolState';
import { TextEditLayer } from '../text/TextEditLayer';
import { doubleClickText } from '../text/canvasText';


type PointerLike = Pick<MouseEvent, 'clientX' | 'clientY' | 'button' | 'shiftKey' | 'altKey' | 'ctrlKey' | 'metaKey'>;

function pointerInfo(e: PointerLike, canvas: HTMLCanvasElement, place: SurfacePlace) {
  const r = place.of(canvas);
  return {
    screen: [e.clientX - r.left, e.clientY - r.top] as [number, number],
    button: e.button, shift: e.shiftKey, alt: e.altKey, ctrl: e.ctrlKey || e.metaKey,
  };
}

const themes = new Map<string, ReturnType<typeof readTheme>>();
function themeOf(name: string): ReturnType<typeof readTheme> {
  let t = themes.get(name);
  if (!t) {
    t = readTheme();
    // Kept once the style sheet has set the theme's colours (before that the fallbacks show).
    if (getComputedStyle(document.documentElement).getPropertyValue('--pm-panel').trim()) themes.set(name, t);
  }
  return t;
}

/** What the canvas's own markup shows: the tab, the unit in the corner and the tool's hint. */
function frameSlice(s: StoreState, store: EditorStore, live: CanvasRuntime | null) {
  const project = activeProjectOf(s);
  return { projectId: project.id, unit: project.settings.unit, tool: s.tool, hint: hintOf(s, store, live) };
}

function hintOf(s: StoreState, store: EditorStore, live: CanvasRuntime | null): string | null {
  const fixed = TOOL_HINTS[s.tool];
  if (fixed !== undefined) return fixed;
  const selected = selectedOf(s);
  const view = activeProjectOf(s).view;
  return toolHint({
    tool: s.tool, snapToCenters: view.snapToCenters, hasSelection: selected.length > 0,
    arrowSelected: selected.length === 1 && !!store.editor.objectArrow(selected[0]),
    shadowSelected: s.selectedId !== null && store.editor.objectShadow(s.selectedId) !== undefined,
    hoverArrow: live ? toolState(live).hoverArrow : null,
    camera: { on: show3dOf(s), tilt: view.camTilt, turn: view.camTurn },
    roundStyle: (s.roundSession as { style?: 'round' | 'chamfer' } | null)?.style ?? null,
  }) ?? null;
}

/** The central drawing surface with its rulers, overlays and the select tool. */
export const CanvasView = memo(function CanvasView() {
  const store = useStore();
  const runtime = useRef<CanvasRuntime | null>(null);
  const shown = useEditorStore((s) => frameSlice(s, store, runtime.current));
  const containerRef = useRef<HTMLDivElement>(null);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const topRef = useRef<HTMLCanvasElement>(null);
  const leftRef = useRef<HTMLCanvasElement>(null);
  const [view, setViewState] = useState<ViewTransform>(INITIAL_VIEW);
  const [size, setSize] = useState({ w: 800, h: 600 });
  const [menu, setMenu] = useState<OpenMenu | null>(null);
  const [cursor, setCursor] = useState('default');
  // Render items, asked for again only once the engine document may have changed.
  const source = useMemo(() => new ItemSource(), []);
  const layers = useMemo(() => new SceneLayers(() => runtime.current?.redraw()), []);
  const paths = useMemo(() => new PathCache(), []);
  const fitted = useRef<{ once: boolean; projectId: number }>({ once: false, projectId: shown.projectId });
  const place = useMemo(() => new SurfacePlace(), []);

  const rt = runtime as React.MutableRefObject<CanvasRuntime>;
  if (!rt.current) {
    rt.current = {
      store, view: INITIAL_VIEW, size: { w: 800, h: 600 },
      setView: (v) => { rt.current.view = v; setViewState(v); rt.current.redraw(); },
      redraw: () => undefined, paint: () => undefined, flush: () => undefined, canvas: () => canvasRef.current, openMenu: (m) => setMenu(m),
      menuOpen: false,
      drag: null, pointer: null, hoverHandle: null, snapped: { center: null, end: null },
      targets: { centers: new Float64Array(), ends: new Float64Array() }, marquee: null, guidePreview: null,
      dragMatrix: null, holdItems: false, clipboard: { blob: null, count: 0 }, nudgeTimer: null, spaceDown: false,
      suppressMenu: false, frames: 0, painting: () => false,
    };
  }
  const live = rt.current;
  live.store = store;
  live.menuOpen = menu !== null;
  const images = useMemo(() => new ImageCache(() => live.redraw()), [live]);

  // Frames are painted at most once per animation frame, whatever asked for them.
  const frameAsked = useRef<number | null>(null);
  live.redraw = () => {
    if (frameAsked.current !== null) return;
    frameAsked.current = requestAnimationFrame(() => {
      frameAsked.current = null;
      frame(true);
    });
  };
  live.flush = () => {
    if (frameAsked.current === null) return;
    cancelAnimationFrame(frameAsked.current);
    frameAsked.current = null;
    frame(true);
  };
  live.paint = () => frame(false);
  live.painting = () => layers.unfinished;

  // A frame from the kept pictures (`layered`), or every item painted afresh.
  const frame = (layered: boolean) => {
    const canvas = canvasRef.current;
    if (!canvas) return;
    const s = store.getState();
    const p = s.projects[s.activeProject];
    const dpr = window.devicePixelRatio || 1;
    // The theme's colours are read once per theme: reading the computed style after the page changed costs a style pass.
    const theme = themeOf(s.theme);
    const editor = p.editor;
    const items = (live.holdItems && source.held(editor)) || source.of(editor);
    const input: FrameInput = {
      editor, items, paths, image: (key) => images.get(editor, key), livePath: liveNodePath(live, items),
      view: live.view, width: live.size.w, height: live.size.h, dpr, unit: p.settings.unit,
      showFill: s.showFill, showGrid: p.view.showGrid, gridStyle: p.view.gridStyle, gridFactor: p.view.gridFactor,
      guides: p.view.guides, snapToCenters: p.view.snapToCenters, showOpenEnds: s.showOpenEnds,
      selection: selectionOf(store), dragMatrix: live.dragMatrix, marquee: live.marquee,
      guidePreview: live.guidePreview, pointer: live.pointer, snappedCenter: live.snapped.center,
      snappedEnd: live.snapped.end, previewToolpath: s.previewToolpath, regMarkOverlay: s.regMarkOverlay,
      printerMargins: s.printerMargins, showMargins: p.settings.showMargins, theme,
    };
    const stamp = { items: source.version, images: images.version };
    // A node drag's frame comes with its tool overlay.
    const dragFrame = layered ? drawNodeDragFrame(canvas, input, stamp, live) : null;
    const targets = dragFrame ?? (layered ? layers.draw(canvas, input, stamp) : drawFrame(canvas, input));
    if (targets) live.targets = targets;
    const ctx = canvas.getContext('2d');
    if (ctx && !dragFrame) drawToolOverlay(ctx, live, dpr, layered);
    const ruler = { view: live.view, width: live.size.w, height: live.size.h, dpr, unit: p.settings.unit, theme,
      pointer: live.pointer };
    if (topRef.current) drawRuler(topRef.current, 'top', ruler);
    if (leftRef.current) drawRuler(leftRef.current, 'left', ruler);
    live.frames += 1;
  };

  // Fits measure the container afresh: the layout around it may have settled since the last resize callback.
  const fitArtboard = useCallback((w: number, h: number) => {
    const editor = store.editor;
    const el = containerRef.current;
    if (el && el.clientWidth > 0) live.size = { w: el.clientWidth, h: el.clientHeight };
    else live.size = { w, h };
    live.setView(fitRect([0, 0, editor.width, editor.height], live.size.w, live.size.h));
  }, [store, live]);

  // First measure fits the artboard once; later resizes only change the viewport.
  useLayoutEffect(() => {
    const el = containerRef.current;
    if (!el) return;
    const measure = () => {
      place.forget();
      const w = el.clientWidth, h = el.clientHeight;
      if (!(w > 0)) return;
      live.size = { w, h };
      setSize({ w, h });
      if (!fitted.current.once) {
        fitted.current = { once: true, projectId: store.getState().projects[store.getState().activeProject].id };
        fitArtboard(w, h);
      }
    };
    measure();
    const ro = new ResizeObserver(measure);
    ro.observe(el);
    // A scroll or a window resize may move the surface without resizing it.
    const forget = () => place.forget();
    window.addEventListener('resize', forget);
    window.addEventListener('scroll', forget, { capture: true, passive: true });
    return () => {
      ro.disconnect();
      window.removeEventListener('resize', forget);
      window.removeEventListener('scroll', forget, { capture: true });
    };
  }, [live, store, fitArtboard, place]);

  useEffect(() => {
    if (!fitted.current.once || fitted.current.projectId === shown.projectId) return;
    fitted.current.projectId = shown.projectId;
    fitArtboard(live.size.w, live.size.h);
  }, [shown.projectId, fitArtboard, live]);

  // Every store change may change the picture: it asks for a frame, without rendering this component.
  useEffect(() => store.subscribe(() => live.redraw()), [store, live]);
  // A new size paints at once: the resized backing store is blank until then.
  useLayoutEffect(() => frame(true), [live, size]);

  useEffect(() => {
    const zoomBy = (f: number) => live.setView(zoomAbout(live.view, f, [live.size.w / 2, live.size.h / 2]));
    const fitBox = (b: ArrayLike<number> | undefined) => {
      if (b && b.length === 4 && [0, 1, 2, 3].every((k) => Number.isFinite(b[k]))) {
        live.setView(fitRect([b[0], b[1], b[2], b[3]], live.size.w, live.size.h));
      } else {
        fitArtboard(live.size.w, live.size.h);
      }
    };
    store.registerViewControls({
      zoomIn: () => zoomBy(ZOOM_STEP),
      zoomOut: () => zoomBy(1 / ZOOM_STEP),
      zoomToFit: () => fitArtboard(live.size.w, live.size.h),
      zoomToSelection: () => {
        const ids = selectionOf(store);
        fitBox(ids.length ? store.editor.selectionBounds(ids) : undefined);
      },
      zoomToObjects: (ids) => fitBox(ids.length ? store.editor.selectionBounds(ids) : undefined),
    });
  });
  useEffect(() => () => store.registerViewControls(null), [store]);

  useEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas) return;
    const onWheel = (e: WheelEvent) => {
      e.preventDefault();
      const p = pointerInfo(e, canvas, place).screen;
      live.setView(zoomAbout(live.view, wheelFactor(e.deltaY), p));
    };
    canvas.addEventListener('wheel', onWheel, { passive: false });
    return () => canvas.removeEventListener('wheel', onWheel);
  }, [live, place]);

  useEffect(() => {
    const down = (e: KeyboardEvent) => {
      if (handleKey(live, e)) e.preventDefault();
    };
    const up = (e: KeyboardEvent) => handleKeyUp(live, e);
    window.addEventListener('keydown', down);
    window.addEventListener('keyup', up);
    return () => {
      window.removeEventListener('keydown', down);
      window.removeEventListener('keyup', up);
      if (live.nudgeTimer) {
        clearTimeout(live.nudgeTimer);
        live.nudgeTimer = null;
        store.bump();
      }
    };
  }, [live, store]);

  useEffect(() => exposeForTests(store, live), [store, live]);
  useEffect(() => toolChanged(live, shown.tool), [live, shown.tool]);
  useEffect(() => {
    setObjectMenuBuilder((hit) => {
      const subject = commandSubject(store, hit);
      return enabledEntries(buildCommands(store, subject, commandTargets(store, subject)));
    });
    return () => setObjectMenuBuilder(null);
  }, [store]);
  useEffect(() => {
    setEditMenuBuilder(() => {
      const subject = commandSubject(store, null);
      return buildCommands(store, subject, commandTargets(store, subject));
    });
    return () => setEditMenuBuilder(null);
  }, [store]);

  const hoverCursor = (screen: [number, number]) => {
    const s = store.getState();
    if (live.drag?.mode === 'pan' && live.drag.moved && live.drag.button === 2) return 'grabbing';
    if (s.modelPanel.open) return s.tool === 'pan' ? 'grab' : 'default';
    const weed = weedCursor(live, screen);
    if (weed) return weed;
    if (s.tool === 'select') {
      if (arrowHandleUnder(live, screen)) return 'move';
      const h = handleUnder(live, screen);
      live.hoverHandle = h;
      if (h) return h === 'ne' ? ROTATE_CURSOR : HANDLE_CURSORS[h];
    }
    return cursorFor(s.tool);
  };

  const onPointerDown = (e: React.PointerEvent<HTMLCanvasElement>) => {
    const canvas = e.currentTarget;
    // Each press measures the surface afresh: the page may have moved it since the last gesture.
    place.forget();
    const info = pointerInfo(e, canvas, place);
    // The text tool's press opens an editor that takes the focus: no mouse default may take it back.
    if (store.getState().tool === 'text') e.preventDefault();
    if (press(live, info) && store.getState().tool !== 'text') canvas.setPointerCapture(e.pointerId);
    live.redraw();
  };
  const onPointerMove = (e: React.PointerEvent<HTMLCanvasElement>) => {
    const info = pointerInfo(e, e.currentTarget, place);
    live.pointer = info.screen;
    if (live.drag) {
      move(live, info);
      if (live.drag?.mode === 'pan') setCursor(hoverCursor(info.screen));
      return;
    }
    const next = hoverCursor(info.screen);
    if (next !== cursor) setCursor(next);
    hoverTool(live, info.screen, info.shift);
    const tool = store.getState().tool;
    if (tool !== 'select' && tool !== 'pan' && tool !== 'text') {
      // The node tool cannot snap an anchor onto its own object's ends, so they are not marked either.
      const w = toWorld(live.view, info.screen);
      snapFor(live, w[0], w[1], tool === 'node' ? store.getState().selectedId : null);
    }
    live.redraw();
  };
  const onPointerUp = (e: React.PointerEvent<HTMLCanvasElement>) => {
    release(live, pointerInfo(e, e.currentTarget, place));
    setCursor(hoverCursor(pointerInfo(e, e.currentTarget, place).screen));
  };
  const onPointerEnter = () => place.forget();
  const onPointerLeave = () => {
    live.pointer = null;
    live.hoverHandle = null;
    live.snapped = { center: null, end: null };
    live.redraw();
  };
  const onContextMenu = (e: React.MouseEvent<HTMLCanvasElement>) => {
    e.preventDefault();
    if (live.suppressMenu) {
      live.suppressMenu = false;
      return;
    }
    if (live.drag?.mode === 'pan' && live.drag.button === 2) {
      live.drag.menuAsked = true;
      return;
    }
    openContextMenu(live, pointerInfo(e, e.currentTarget, place).screen);
  };
  const onDoubleClick = (e: React.MouseEvent<HTMLCanvasElement>) => {
    const s = store.getState();
    if (s.modelPanel.open) return;
    if (onGizmo(live, pointerInfo(e, e.currentTarget, place).screen)) { store.setCamera(0, 0); return; }
    if (doubleClickTool(live, pointerInfo(e, e.currentTarget, place).screen)) return;
    if (doubleClickText(live, pointerInfo(e, e.currentTarget, place).screen)) return;
    if (s.tool === 'orbit') store.setCamera(0, 0);
  };

  // Guides dragged out of the rulers, followed anywhere in the window.
  const startGuide = (kind: 'h' | 'v') => (e: React.PointerEvent) => {
    e.preventDefault();
    const canvas = canvasRef.current;
    if (!canvas) return;
    place.forget();
    const position = (ev: PointerEvent) => {
      const r = place.of(canvas);
      const sx = ev.clientX - r.left, sy = ev.clientY - r.top;
      const w = toWorld(live.view, [sx, sy]);
      const snapped = snapFor(live, w[0], w[1]).point;
      return { inside: sx >= 0 && sy >= 0 && sx <= r.width && sy <= r.height, pos: kind === 'h' ? snapped[1] : snapped[0] };
    };
    const onMove = (ev: PointerEvent) => {
      live.guidePreview = { kind, pos: position(ev).pos };
      live.redraw();
    };
    const onUp = (ev: PointerEvent) => {
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onUp);
      live.guidePreview = null;
      live.snapped = { center: null, end: null };
      const { inside, pos } = position(ev);
      if (inside) store.addGuide(kind, pos);
      live.redraw();
    };
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
  };

  const { hint } = shown;
  return (
    <div className="pm-canvas-frame">
      <RegMarkOverlaySource />
      <PrinterOverlaySource />
      <div className="pm-ruler-corner">{shown.unit}</div>
      <canvas ref={topRef} className="pm-ruler pm-ruler-top" title="Drag down for a horizontal guide line"
        onPointerDown={startGuide('h')} />
      <canvas ref={leftRef} className="pm-ruler pm-ruler-left" title="Drag right for a vertical guide line"
        onPointerDown={startGuide('v')} />
      <div ref={containerRef} className="pm-canvas-container" data-tour="canvas">
        <canvas ref={canvasRef} className="pm-canvas" style={{ cursor }}
          onPointerDown={onPointerDown} onPointerMove={onPointerMove} onPointerUp={onPointerUp}
          onPointerCancel={onPointerUp} onPointerEnter={onPointerEnter} onPointerLeave={onPointerLeave} onContextMenu={onContextMenu}
          onDoubleClick={onDoubleClick} />
        {hint && <div className="pm-node-hint">{hint}</div>}
        <TextEditLayer store={store} view={view} redraw={() => live.redraw()} />
        {menu && <ContextMenu menu={menu} bounds={size} onClose={() => setMenu(null)} />}
      </div>
    </div>
  );
});
