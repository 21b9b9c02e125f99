// Quibbo's reply to one question: a section of the guide, or an honest "not found".
import clsx from 'clsx';
import { ArrowRight, Check, ChevronDown, Mail } from 'lucide-react';
import { useLayoutEffect, useRef, useState } from 'react';
import { type SupportPrefill, teamPrefill } from './assistant';
import { EXAMPLE_QUESTIONS } from './assistantText';
import type { GuidePlace } from './guide';
import { Markdown, type RenderOptions } from './markdown';
import { MascotFace, type Mood } from './MascotFace';
import { placeLabel, ResultList } from './ResultList';
import { isConfident, isGoodAnswer, type SearchHit } from './search';
import { supportFormAvailable } from './supportForm';

export interface AnswerViewProps {
  question: string;
  hits: readonly SearchHit[];
  pinned?: GuidePlace | null;
  context?: string;
  compact?: boolean;
  highlight: RegExp | null;
  renderOpts: RenderOptions;
  onAsk: (question: string) => void;
  onOpen: (place: GuidePlace) => void;
  onContact: (prefill: SupportPrefill) => void;
}

const samePlace = (a: GuidePlace, b: GuidePlace) => a.topic.id === b.topic.id && (a.section?.id ?? null) === (b.section?.id ?? null);
const placeKey = (p: GuidePlace) => `${p.topic.id}/${p.section?.id ?? ''}`;

export function Bubble({ mood, compact, children }: { mood: Mood; compact?: boolean; children: React.ReactNode }) {
  return (
    <div className="pm-help-bubble-row">
      <MascotFace size={compact ? 30 : 44} mood={mood} />
      <div className="pm-help-bubble">{children}</div>
    </div>
  );
}

export function ExampleChips({ onAsk }: { onAsk: (q: string) => void }) {
  return (
    <div className="pm-help-examples">
      <div className="pm-help-label">Try asking</div>
      <div className="pm-help-chips">
        {EXAMPLE_QUESTIONS.map((q) => (
          <button key={q} type="button" className="pm-help-chip" onClick={() => onAsk(q)}>{q}</button>
        ))}
      </div>
    </div>
  );
}

function AnswerCard({ place, compact, renderOpts, expanded, onExpand, onOpen }: {
  place: GuidePlace;
  compact?: boolean;
  renderOpts: RenderOptions;
  expanded: boolean;
  onExpand: () => void;
  onOpen: (place: GuidePlace) => void;
}) {
  const clip = compact ? 230 : 340;
  const body = useRef<HTMLDivElement>(null);
  const [overflows, setOverflows] = useState(false);
  useLayoutEffect(() => {
    const el = body.current;
    if (!el) return;
    const measure = () => setOverflows(el.scrollHeight > clip + 12);
    measure();
    const images = [...el.querySelectorAll('img')];
    for (const img of images) img.addEventListener('load', measure);
    return () => images.forEach((img) => img.removeEventListener('load', measure));
  }, [clip, place]);
  return (
    <div className="pm-help-card">
      <div className="pm-help-card-head">
        <span className="pm-help-card-place">{placeLabel(place)}</span>
        <button type="button" className="pm-help-link-button" onClick={() => onOpen(place)}>
          Open in the guide <ArrowRight aria-hidden />
        </button>
      </div>
      <div ref={body} className="pm-help-card-body" style={expanded ? undefined : { maxHeight: clip }}>
        <Markdown text={place.section ? place.section.markdown : place.topic.intro}
          options={{ ...renderOpts, hideLeadingHeading: true }} />
      </div>
      {overflows && !expanded && (
        <button type="button" className="pm-help-more" onClick={onExpand}>
          <ChevronDown aria-hidden /> Show the rest
        </button>
      )}
    </div>
  );
}

function AskTeam({ label, prefill, onContact, outline }: {
  label: string;
  prefill: SupportPrefill;
  onContact: (p: SupportPrefill) => void;
  outline?: boolean;
}) {
  return (
    <button type="button" className={clsx('pm-button', outline ? 'pm-help-outline' : 'pm-help-small')}
      disabled={!supportFormAvailable} onClick={() => onContact(prefill)}>
      <Mail aria-hidden /> {label}
    </button>
  );
}

export function AnswerView(props: AnswerViewProps) {
  const { question, hits, pinned, context, compact, highlight, renderOpts, onAsk, onOpen, onContact } = props;
  const [thanked, setThanked] = useState<string | null>(null);
  const [allOthers, setAllOthers] = useState<string | null>(null);
  // Held here by the answer's place, so an answer the search gives again keeps
  // the card the user opened out.
  const [expanded, setExpanded] = useState<string | null>(null);
  const limit = compact ? 3 : 5;

  if (!question.trim()) {
    return (
      <div className="pm-help-welcome">
        <MascotFace size={84} trail />
        <div className="pm-help-hello">Hi, I'm Quibbo.</div>
        <p className="pm-help-intro">
          Ask me how to do something in Korvantile, or tell me what went wrong. I look it up in the user guide, so I
          work without an internet connection.
        </p>
        <ExampleChips onAsk={onAsk} />
      </div>
    );
  }

  const place: GuidePlace | null = pinned ?? (isGoodAnswer(hits[0]) ? hits[0] : null);
  if (!place) {
    return (
      <div className={clsx('pm-help-answer', compact && 'pm-help-compact')}>
        <Bubble mood="sorry" compact={compact}>I could not find <strong>{question}</strong> in the guide.</Bubble>
        <p className="pm-help-muted">
          Try a different word for the same thing: "weld" and "join", "trace" and "vectorize", "cutter" and "plotter".
          Or send the question to the Korvantile team and a person will answer it.
        </p>
        <AskTeam label="Ask the team" prefill={teamPrefill(question, context, false)} onContact={onContact} />
        {hits.length > 0 && (
          <>
            <div className="pm-help-label">The nearest things in the guide</div>
            <ResultList hits={hits.slice(0, limit)} highlight={highlight} onOpen={onOpen} />
          </>
        )}
      </div>
    );
  }

  const key = placeKey(place);
  const isThanked = thanked === key;
  const others = hits.filter((h) => !samePlace(h, place));
  const shownOthers = allOthers === key ? others : others.slice(0, limit);
  const saying = pinned ? 'That message usually comes down to this.'
    : isConfident(hits) ? 'Here is what the guide says.'
      : 'I am not sure this is it, but it is the closest thing in the guide.';
  return (
    <div className={clsx('pm-help-answer', compact && 'pm-help-compact')}>
      <Bubble mood={isThanked ? 'cheer' : 'happy'} compact={compact}>{saying}</Bubble>
      <AnswerCard key={key} place={place} compact={compact} renderOpts={renderOpts} expanded={expanded === key}
        onExpand={() => setExpanded(key)} onOpen={onOpen} />
      <div className="pm-help-feedback">
        {isThanked ? (
          <span className="pm-help-glad"><Check aria-hidden /> Glad that helped.</span>
        ) : (
          <>
            <span className="pm-help-muted">Did that answer it?</span>
            <button type="button" className="pm-button pm-help-outline" onClick={() => setThanked(key)}>Yes, thanks</button>
            <AskTeam label="No, ask the team" outline prefill={teamPrefill(question, context, true)} onContact={onContact} />
          </>
        )}
      </div>
      {others.length > 0 && (
        <div className="pm-help-others">
          <div className="pm-help-label">Other places to look</div>
          <ResultList hits={shownOthers} highlight={highlight} onOpen={onOpen} />
          {shownOthers.length < others.length && (
            <button type="button" className="pm-help-link-button" onClick={() => setAllOthers(key)}>
              Show {others.length - shownOthers.length} more
            </button>
          )}
        </div>
      )}
    </div>
  );
}
