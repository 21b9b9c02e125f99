// The floating mascot over the canvas: a tap opens the chat, a drag moves him.
import clsx from 'clsx';
import { X } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { closeChat, hideAssistant, openChat, readSpot, useAssistant, writeSpot, type MascotSpot } from './assistant';
import { ChatBox } from './ChatBox';
import { MascotFace } from './MascotFace';
import { chatBoxPlacement, DRAG_START_DISTANCE, isTap, mascotPosition, MASCOT_SIZE, spotOf } from './placement';

interface Gesture {
  pointer: number;
  at: number;
  startX: number;
  startY: number;
  fromX: number;
  fromY: number;
  moving: boolean;
  chatWasOpen: boolean;
}

function useWindowLayout(): { w: number; h: number; canvas: { left: number; bottom: number; width: number } | null } {
  const measure = () => {
    const r = document.querySelector('.pm-canvas-container')?.getBoundingClientRect();
    return { w: window.innerWidth, h: window.innerHeight, canvas: r ? { left: r.left, bottom: r.bottom, width: r.width } : null };
  };
  const [layout, setLayout] = useState(measure);
  useEffect(() => {
    const update = () => setLayout((old) => {
      const next = measure();
      const same = old.w === next.w && old.h === next.h && old.canvas?.left === next.canvas?.left
        && old.canvas?.bottom === next.canvas?.bottom && old.canvas?.width === next.canvas?.width;
      return same ? old : next;
    });
    const observer = new ResizeObserver(update);
    const area = document.querySelector('.pm-canvas-container');
    if (area) observer.observe(area);
    observer.observe(document.documentElement);
    window.addEventListener('resize', update);
    update();
    return () => {
      observer.disconnect();
      window.removeEventListener('resize', update);
    };
  }, []);
  return layout;
}

export function Launcher() {
  const { hidden, chat } = useAssistant();
  const { w, h, canvas } = useWindowLayout();
  const [spot, setSpot] = useState<MascotSpot | null>(readSpot);
  const [dragAt, setDragAt] = useState<{ x: number; y: number } | null>(null);
  const [hover, setHover] = useState(false);
  const gesture = useRef<Gesture | null>(null);

  const rest = mascotPosition(spot, canvas, w, h);
  const pos = dragAt ?? rest;

  useEffect(() => {
    const cancel = () => {
      gesture.current = null;
      setDragAt(null);
    };
    window.addEventListener('blur', cancel);
    return () => window.removeEventListener('blur', cancel);
  }, []);

  if (hidden) return null;

  const clampPos = (x: number, y: number) => ({
    x: Math.min(Math.max(x, 8), w - MASCOT_SIZE - 8),
    y: Math.min(Math.max(y, 8), h - MASCOT_SIZE - 8),
  });

  const onPointerDown = (e: React.PointerEvent<HTMLButtonElement>) => {
    if (e.button !== 0 || gesture.current) return;
    e.currentTarget.setPointerCapture?.(e.pointerId);
    gesture.current = {
      pointer: e.pointerId, at: e.timeStamp, startX: e.clientX, startY: e.clientY,
      fromX: pos.x, fromY: pos.y, moving: false, chatWasOpen: chat,
    };
  };
  const onPointerMove = (e: React.PointerEvent<HTMLButtonElement>) => {
    const g = gesture.current;
    if (!g || g.pointer !== e.pointerId) return;
    const dx = e.clientX - g.startX;
    const dy = e.clientY - g.startY;
    if (!g.moving && Math.hypot(dx, dy) < DRAG_START_DISTANCE) return;
    g.moving = true;
    setDragAt(clampPos(g.fromX + dx, g.fromY + dy));
  };
  const onPointerUp = (e: React.PointerEvent<HTMLButtonElement>) => {
    const g = gesture.current;
    if (!g || g.pointer !== e.pointerId) return;
    gesture.current = null;
    const dx = e.clientX - g.startX;
    const dy = e.clientY - g.startY;
    if (isTap(g.moving, e.timeStamp - g.at, Math.hypot(dx, dy))) {
      setDragAt(null);
      if (g.chatWasOpen) closeChat();
      else openChat();
      return;
    }
    const end = clampPos(g.fromX + dx, g.fromY + dy);
    const next = spotOf(end.x, end.y, w, h);
    writeSpot(next);
    setSpot(next);
    setDragAt(null);
  };
  const onPointerCancel = () => {
    gesture.current = null;
    setDragAt(null);
  };

  return (
    <>
      <div className={clsx('pm-launcher', dragAt && 'pm-dragging', hover && 'pm-hover')}
        style={{ left: pos.x, top: pos.y }}
        onPointerEnter={() => setHover(true)} onPointerLeave={() => setHover(false)}>
        <button type="button" className="pm-launcher-face" title="Ask Quibbo (drag to move)" aria-label="Ask Quibbo"
          aria-expanded={chat} onPointerDown={onPointerDown} onPointerMove={onPointerMove} onPointerUp={onPointerUp}
          onPointerCancel={onPointerCancel}
          onClick={(e) => {
            // Pointer presses are handled above; this is the keyboard's activation.
            if (e.detail !== 0) return;
            if (chat) closeChat();
            else openChat();
          }}>
          <span className="pm-launcher-shadow" />
          <span className="pm-launcher-body"><MascotFace size={64} blink mood={hover ? 'tickled' : 'happy'} /></span>
        </button>
        <button type="button" className="pm-launcher-close" title="Close Quibbo (Help → Ask Quibbo brings him back)"
          aria-label="Close Quibbo" onClick={hideAssistant}>
          <X aria-hidden />
        </button>
      </div>
      {chat && <ChatBox box={chatBoxPlacement(pos.x, pos.y, w, h)} />}
    </>
  );
}
