// The chat beside the floating mascot: short answers from the guide, one turn per question.
import { Maximize2, Send, X } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { askAssistant, closeChat, openGuideAt, useAssistant } from './assistant';
import { AnswerView, Bubble, ExampleChips } from './AnswerView';
import { findPlace, guideTopics, screenshotUrl } from './guide';
import type { Box } from './placement';
import { highlightPattern, rankGuide, type SearchHit } from './search';
import { openSupportForm } from './supportForm';

interface Turn {
  id: number;
  question: string;
  hits: SearchHit[];
  marks: RegExp | null;
}

// The turns outlive the box and the mascot for as long as the page runs.
let turns: Turn[] = [];

function ChatTurn({ turn }: { turn: Turn }) {
  const preferred = turn.hits[0]?.topic ?? guideTopics[0];
  const open = (topic: string, section?: string | null) => openGuideAt({ topic, section }, turn.question);
  return (
    <div className="pm-chat-turn" data-turn={turn.id}>
      <div className="pm-chat-question">{turn.question}</div>
      <AnswerView compact question={turn.question} hits={turn.hits} highlight={turn.marks}
        renderOpts={{
          resolveImage: screenshotUrl,
          onLink: (target) => {
            const place = findPlace(target, preferred);
            if (place) open(place.topic.id, place.section?.id);
          },
        }}
        onAsk={() => {}} onOpen={(p) => open(p.topic.id, p.section?.id)} onContact={openSupportForm} />
    </div>
  );
}

export function ChatBox({ box }: { box: Box }) {
  const { chatNonce } = useAssistant();
  const [log, setLog] = useState<Turn[]>(turns);
  const [text, setText] = useState('');
  const field = useRef<HTMLInputElement>(null);
  const logRef = useRef<HTMLDivElement>(null);
  const lastAdded = useRef<number | null>(null);

  useEffect(() => field.current?.focus(), [chatNonce]);
  useEffect(() => {
    if (lastAdded.current === null) return;
    logRef.current?.querySelector(`[data-turn="${lastAdded.current}"]`)?.scrollIntoView({ block: 'start' });
    lastAdded.current = null;
  }, [log]);

  const ask = (question: string) => {
    const q = question.trim();
    if (!q) return;
    const turn = { id: (turns[turns.length - 1]?.id ?? 0) + 1, question: q, hits: rankGuide(q), marks: highlightPattern(q) };
    turns = [...turns, turn];
    lastAdded.current = turn.id;
    setLog(turns);
    setText('');
    field.current?.focus();
  };

  return (
    <div className="pm-chat" role="dialog" aria-label="Chat with Quibbo"
      style={{ left: box.left, top: box.top, width: box.width, height: box.height }}
      onKeyDown={(e) => {
        if (e.key !== 'Escape') return;
        e.preventDefault();
        e.stopPropagation();
        closeChat();
      }}>
      <div className="pm-chat-head">
        <strong>Quibbo</strong>
        <span className="pm-chat-sub">Answers from the user guide</span>
        <button type="button" className="pm-icon-button" aria-label="Expand into the user guide window" title="Expand into the user guide window"
          onClick={() => askAssistant(log.length ? log[log.length - 1].question : text.trim())}>
          <Maximize2 aria-hidden />
        </button>
        <button type="button" className="pm-icon-button" aria-label="Close the chat" title="Close the chat" onClick={closeChat}>
          <X aria-hidden />
        </button>
      </div>
      <div ref={logRef} className="pm-chat-log">
        <Bubble mood="happy" compact>
          Hi, I'm Quibbo. Ask me how to do something in Korvantile, or tell me what went wrong, and I will look it up in
          the user guide.
        </Bubble>
        {log.length === 0 && <ExampleChips onAsk={ask} />}
        {log.map((turn) => <ChatTurn key={turn.id} turn={turn} />)}
      </div>
      <form className="pm-chat-form" onSubmit={(e) => {
        e.preventDefault();
        ask(text);
      }}>
        <input ref={field} value={text} onChange={(e) => setText(e.target.value)}
          placeholder="Ask Quibbo a question" aria-label="Ask Quibbo a question" />
        <button type="submit" className="pm-icon-button" aria-label="Ask" disabled={!text.trim()}><Send aria-hidden /></button>
      </form>
    </div>
  );
}
