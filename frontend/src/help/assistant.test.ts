import { beforeEach, describe, expect, it, vi } from 'vitest';

const stored = new Map<string, string>([['pelmorastix.quibboHidden', 'true']]);
vi.stubGlobal('localStorage', {
  getItem: (k: string) => stored.get(k) ?? null,
  setItem: (k: string, v: string) => void stored.set(k, v),
});

const a = await import('./assistant');
const { chatBoxPlacement, isTap, mascotPosition, spotOf } = await import('./placement');

describe('assistant state', () => {
  let changes = 0;
  beforeEach(() => {
    changes = 0;
    a.assistant.subscribe(() => changes++);
  });

  it('starts hidden when the preference says so, and openChat brings the mascot back', () => {
    expect(a.assistant.get().hidden).toBe(true);
    const before = a.assistant.get();
    a.openChat();
    expect(a.assistant.get()).toMatchObject({ hidden: false, chat: true, open: false, chatNonce: before.chatNonce + 1 });
    expect(stored.get('pelmorastix.quibboHidden')).toBe('false');
    expect(a.assistant.get()).not.toBe(before);
    expect(changes).toBe(1);
  });

  it('opens the guide with a new request each time and closes the chat', () => {
    a.openChat();
    const n = a.assistant.get().nonce;
    a.openGuideAt({ topic: 'troubleshooting', section: 'fonts-are-missing' }, 'fonts');
    expect(a.assistant.get()).toMatchObject({
      open: true, chat: false, nonce: n + 1,
      request: { mode: 'guide', question: 'fonts', goto: { topic: 'troubleshooting', section: 'fonts-are-missing' } },
    });
    a.openGuide();
    expect(a.assistant.get().request).toEqual({ mode: 'guide', question: '' });
    expect(a.assistant.get().nonce).toBe(n + 2);
  });

  it.each([
    ['No cutter detected on USB.', 'plot', { mode: 'ask', question: 'My cutter is not listed', pin: 'my-cutter-is-not-listed', context: 'No cutter detected on USB.' }],
    ['Paper jam.', 'plot', { mode: 'ask', question: 'Paper jam.', context: 'Paper jam.' }],
  ])('asking about %j in %s', (sentence, area, req) => {
    a.askAboutError(sentence, area);
    expect(a.assistant.get().request).toEqual(req);
    expect(a.assistant.get().open).toBe(true);
  });

  it('hides and closes, keeps the window flag when unchanged', () => {
    a.openChat();
    a.hideAssistant();
    expect(a.assistant.get()).toMatchObject({ hidden: true, chat: false });
    expect(stored.get('pelmorastix.quibboHidden')).toBe('true');
    a.setGuideOpen(false);
    const same = a.assistant.get();
    a.setGuideOpen(false);
    a.closeChat();
    expect(a.assistant.get()).toBe(same);
  });
});

describe('stored spot', () => {
  it.each([
    [{ h: 'left', x: 5, v: 'bottom', y: 9 }, true],
    [{ h: 'middle', x: 5, v: 'bottom', y: 9 }, false],
    [{ h: 'left', x: '5', v: 'top', y: 9 }, false],
    [{ h: 'right', x: 5, v: 'top', y: Infinity }, false],
    [null, false], ['text', false],
  ])('%j is valid: %s', (value, ok) => expect(a.parseSpot(value) !== null).toBe(ok));

  it('reads what was written and ignores broken JSON', () => {
    a.writeSpot({ h: 'right', x: 30, v: 'top', y: 40 });
    expect(a.readSpot()).toEqual({ h: 'right', x: 30, v: 'top', y: 40 });
    stored.set('pelmorastix.quibboSpot', '{broken');
    expect(a.readSpot()).toBeNull();
  });
});

describe('support pre-fill', () => {
  it.each([
    ['How do I x?', undefined, false, 'question', ['I asked Quibbo: "How do I x?"', 'Quibbo could not find an answer in the guide.']],
    ['My cutter is not listed', 'No cutter detected on USB.', true, 'bug',
      ['I asked Quibbo: "My cutter is not listed"', 'The app showed: No cutter detected on USB.', 'The answer from the guide did not solve it.']],
    ['Same.', 'Same.', true, 'bug', ['I asked Quibbo: "Same."', 'The answer from the guide did not solve it.']],
  ] as const)('%s', (question, context, answered, kind, head) => {
    const p = a.teamPrefill(question, context, answered);
    expect(p.kind).toBe(kind);
    expect(p.message.split('\n')).toEqual([...head, '', 'More detail:', '']);
    expect(p.subject).toBe(question);
  });

  it('cuts a long question\'s subject to 117 characters and three dots', () => {
    const q = 'q'.repeat(130);
    expect(a.teamPrefill(q, undefined, false).subject).toBe(`${'q'.repeat(117)}...`);
    expect(a.teamPrefill('q'.repeat(120), undefined, false).subject).toBe('q'.repeat(120));
  });
});

describe('mascot placement', () => {
  it.each([
    [null, { left: 60, bottom: 700, width: 900 }, { x: 72, y: 622 }],
    [null, { left: 60, bottom: 700, width: 0 }, { x: 12, y: 722 }],
    [{ h: 'right', x: 20, v: 'top', y: 30 } as const, null, { x: 916, y: 30 }],
    [{ h: 'left', x: -50, v: 'bottom', y: 5000 } as const, null, { x: 8, y: 8 }],
  ])('%j in %j', (spot, canvas, pos) => expect(mascotPosition(spot, canvas, 1000, 800)).toEqual(pos));

  it.each([
    [100.4, 300, { h: 'left', x: 100, v: 'top', y: 300 }],
    [900, 700.6, { h: 'right', x: 36, v: 'bottom', y: 35 }],
  ])('spot after a drag to %d,%d', (x, y, spot) => expect(spotOf(x, y, 1000, 800)).toEqual(spot));

  it.each([
    ['above at the default place', 72, 622, 1000, 800, { left: 72, top: 72, width: 380, height: 540 }],
    ['below near the top, right-aligned on the right', 900, 20, 1000, 800, { left: 584, top: 94, width: 380, height: 540 }],
    ['above wins a tie', 100, 368, 1000, 800, { left: 100, top: 8, width: 380, height: 350 }],
    ['beside when neither room is enough', 100, 250, 1000, 560, { left: 174, top: 8, width: 380, height: 540 }],
    ['narrow window', 10, 500, 300, 600, { left: 8, top: 8, width: 284, height: 482 }],
  ])('%s', (_name, x, y, w, h, box) => expect(chatBoxPlacement(x, y, w, h)).toEqual(box));

  it.each([
    [false, 2000, 40, true], [true, 349, 11, true], [true, 350, 8, false], [true, 100, 12, false],
  ])('moved %s for %d ms ending %d px away: tap %s', (moved, ms, d, tap) => expect(isTap(moved, ms, d)).toBe(tap));
});
