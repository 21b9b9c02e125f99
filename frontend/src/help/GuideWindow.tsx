// The modal user guide window: every chapter, readable and searchable, with Quibbo's answers.
import * as Dialog from '@radix-ui/react-dialog';
import clsx from 'clsx';
import { ChevronLeft, X } from 'lucide-react';
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { setGuideOpen, useAssistant } from './assistant';
import { AnswerView } from './AnswerView';
import { findPlace, type GuidePlace, type GuideTopic, guideTopics, screenshotUrl } from './guide';
import { Markdown, type RenderOptions } from './markdown';
import { MascotFace } from './MascotFace';
import { highlightPattern, rankGuide } from './search';
import { openSupportForm } from './supportForm';

const DEBOUNCE_MS = 180;
const FOCUS_DELAY_MS = 50;
const SCROLL_MARGIN = 6;

const topAnchor = (topic: GuideTopic) => `pm-help-top-${topic.id}`;
const sectionAnchor = (topic: GuideTopic, sectionId: string) => `pm-help-${topic.id}-${sectionId}`;

/** Brings an element to the top of the scrolling body, and again once its pictures have decoded. */
function scrollToTarget(body: HTMLElement, id: string): void {
  const el = document.getElementById(id);
  if (!el || !body.contains(el)) {
    body.scrollTop = 0;
    return;
  }
  const bring = () => {
    body.scrollTop += el.getBoundingClientRect().top - body.getBoundingClientRect().top - SCROLL_MARGIN;
  };
  bring();
  const pending = [...body.querySelectorAll('img')].filter((img) => !img.complete);
  if (!pending.length) return;
  const before = body.scrollTop;
  void Promise.allSettled(pending.map((img) => img.decode())).then(() => {
    if (el.isConnected && body.scrollTop === before) bring();
  });
}

export function GuideWindow() {
  const state = useAssistant();
  const [topic, setTopic] = useState<GuideTopic>(guideTopics[0]);
  const [box, setBox] = useState('');
  const [debounced, setDebounced] = useState('');
  const [askMode, setAskMode] = useState(false);
  const [pin, setPin] = useState<string | null>(null);
  const [scrollTarget, setScrollTarget] = useState<string | null>(null);
  const input = useRef<HTMLInputElement>(null);
  const body = useRef<HTMLDivElement>(null);
  const debounceTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const navigate = useCallback((t: GuideTopic, sectionId?: string | null) => {
    setTopic(t);
    setAskMode(false);
    const section = sectionId ? t.sections.find((s) => s.id === sectionId) : undefined;
    setScrollTarget(section ? sectionAnchor(t, section.id) : topAnchor(t));
  }, []);
  const openPlace = useCallback((p: GuidePlace) => navigate(p.topic, p.section?.id), [navigate]);
  const toTop = () => setScrollTarget('');

  // Each new request (and the first mount) takes over the box, the pin and the mode.
  useEffect(() => {
    const r = state.request;
    clearTimeout(debounceTimer.current);
    setBox(r.question);
    setDebounced(r.question);
    setPin(r.pin ?? null);
    setAskMode(r.mode === 'ask');
    const target = r.goto ? guideTopics.find((t) => t.id === r.goto!.topic) : undefined;
    if (target) navigate(target, r.goto!.section);
    else toTop();
  }, [state.nonce]); // eslint-disable-line react-hooks/exhaustive-deps

  useEffect(() => {
    if (!state.open) return;
    const timer = setTimeout(() => input.current?.focus(), FOCUS_DELAY_MS);
    return () => clearTimeout(timer);
  }, [state.open, state.nonce]);

  useEffect(() => () => clearTimeout(debounceTimer.current), []);

  useLayoutEffect(() => {
    if (scrollTarget === null || !body.current) return;
    if (scrollTarget === '') body.current.scrollTop = 0;
    else scrollToTarget(body.current, scrollTarget);
    setScrollTarget(null);
  });

  const type = (text: string) => {
    setBox(text);
    setPin(null);
    setAskMode(true);
    clearTimeout(debounceTimer.current);
    debounceTimer.current = setTimeout(() => setDebounced(text), DEBOUNCE_MS);
  };
  const askNow = (text: string) => {
    clearTimeout(debounceTimer.current);
    setBox(text);
    setDebounced(text);
    setPin(null);
    setAskMode(true);
    toTop();
  };
  const clear = () => {
    clearTimeout(debounceTimer.current);
    setBox('');
    setDebounced('');
    setPin(null);
  };

  const hits = useMemo(() => (debounced.trim() ? rankGuide(debounced) : []), [debounced]);
  const highlight = useMemo(() => highlightPattern(debounced), [debounced]);
  const pinned = useMemo(() => (pin ? findPlace(pin) : null), [pin]);
  const renderOpts: RenderOptions = useMemo(() => ({
    resolveImage: screenshotUrl,
    onLink: (target: string) => {
      const place = findPlace(target, topic);
      if (place) openPlace(place);
    },
  }), [topic, openPlace]);

  return (
    <Dialog.Root open={state.open} onOpenChange={setGuideOpen}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-scrim pm-help-scrim" />
        <Dialog.Content className="pm-dialog pm-help-window" aria-describedby={undefined}
          onOpenAutoFocus={(e) => e.preventDefault()}
          onEscapeKeyDown={(e) => {
            if (!box) return;
            e.preventDefault();
            clear();
          }}>
          <div className="pm-help-head">
            <div>
              <Dialog.Title className="pm-dialog-title">User guide</Dialog.Title>
              <p className="pm-dialog-text pm-help-muted">
                How every part of Korvantile works. Ask Quibbo what you are trying to do, or pick a topic on the left.
              </p>
            </div>
            <Dialog.Close className="pm-icon-button" aria-label="Close"><X aria-hidden /></Dialog.Close>
          </div>
          <form className="pm-help-ask" onSubmit={(e) => {
            e.preventDefault();
            if (box.trim()) askNow(box);
          }}>
            <MascotFace size={20} />
            <input ref={input} type="search" value={box} onChange={(e) => type(e.target.value)}
              placeholder="Ask Quibbo (e.g. how do I weld letters, my cutter is not listed)"
              aria-label="Ask Quibbo, or search the user guide" />
            {box && (
              <button type="button" className="pm-icon-button" aria-label="Clear the question" onClick={() => {
                clear();
                input.current?.focus();
              }}><X aria-hidden /></button>
            )}
          </form>
          <div className="pm-help-main">
            <nav className="pm-help-topics" aria-label="Guide topics">
              <button type="button" className={clsx('pm-help-topic', askMode && 'pm-on')} aria-label="Ask Quibbo" onClick={() => {
                setAskMode(true);
                toTop();
                input.current?.focus();
              }}>
                <MascotFace size={22} /> Ask Quibbo
              </button>
              <hr />
              {guideTopics.map((t) => (
                <button key={t.id} type="button" className={clsx('pm-help-topic', !askMode && t === topic && 'pm-on')}
                  aria-current={!askMode && t === topic ? 'page' : undefined} onClick={() => navigate(t)}>
                  {t.title}
                </button>
              ))}
            </nav>
            {/* Busy while the question typed is not yet the one answered. */}
            <div ref={body} className="pm-help-body" aria-busy={askMode && box !== debounced ? true : undefined}>
              {askMode ? (
                <AnswerView question={debounced} hits={hits} pinned={pinned} context={state.request.context}
                  highlight={highlight} renderOpts={renderOpts} onAsk={askNow} onOpen={openPlace}
                  onContact={openSupportForm} />
              ) : (
                <>
                  {box.trim() && (
                    <button type="button" className="pm-help-back" onClick={() => {
                      setAskMode(true);
                      toTop();
                    }}>
                      <ChevronLeft aria-hidden /> Back to Quibbo's answer for "{box}"
                    </button>
                  )}
                  <h1 id={topAnchor(topic)} className="pm-legal-h pm-legal-h1">{topic.title}</h1>
                  <Markdown text={topic.intro} options={renderOpts} />
                  {topic.sections.map((s) => (
                    <div key={s.id} id={sectionAnchor(topic, s.id)} className="pm-help-section">
                      <Markdown text={s.markdown} options={renderOpts} />
                    </div>
                  ))}
                </>
              )}
            </div>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
