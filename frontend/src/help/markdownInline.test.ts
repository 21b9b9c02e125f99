import { describe, expect, it } from 'vitest';
import { imageAddress, type Inline, parseInline } from './markdownInline';

/** The forms as patterns, searched again from each place: the meaning the one-pass reader keeps. */
function byPatterns(text: string): Inline[] {
  const forms: [RegExp, (m: RegExpExecArray) => Inline][] = [
    [/\*\*([^*]+)\*\*/, (m) => ({ kind: 'strong', text: m[1] })],
    [/`([^`]+)`/, (m) => ({ kind: 'code', text: m[1] })],
    [/\[([^\]]*)\]\(([^)]*)\)/, (m) => ({ kind: 'link', text: m[1], target: m[2] })],
    [/!\[([^\]]*)\]\(([^)]*)\)/, (m) => ({ kind: 'image', alt: m[1], src: m[2] })],
  ];
  const out: Inline[] = [];
  let rest = text;
  while (rest) {
    let best: { at: number; length: number; node: Inline } | null = null;
    for (const [pattern, make] of forms) {
      const m = pattern.exec(rest);
      if (m && (!best || m.index < best.at)) best = { at: m.index, length: m[0].length, node: make(m) };
    }
    if (!best) {
      out.push({ kind: 'text', text: rest });
      break;
    }
    if (best.at > 0) out.push({ kind: 'text', text: rest.slice(0, best.at) });
    out.push(best.node);
    rest = rest.slice(best.at + best.length);
  }
  return out;
}

describe('parseInline', () => {
  it('reads every short text of the marks as the patterns do', () => {
    // A fixed sequence, so a failure always shows the same text.
    let seed = 46;
    const random = () => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return seed / 2147483648;
    };
    const alphabet = ['*', '*', '`', '[', ']', '(', ')', '!', 'a', ' '];
    for (let n = 0; n < 4000; n++) {
      let text = '';
      const length = 1 + Math.floor(random() * 14);
      for (let i = 0; i < length; i++) text += alphabet[Math.floor(random() * alphabet.length)];
      expect(parseInline(text), JSON.stringify(text)).toEqual(byPatterns(text));
    }
  });

  // Each of these took the pattern search time quadratic in its length (80 KB
  // of "[" froze the page for seconds): at 400 KB it would run for minutes.
  it.each([
    ['brackets', '['],
    ['images that never close', '!['],
    ['links without a closing parenthesis', '[a]('],
  ])('reads 400 KB of %s as one text', (_, unit) => {
    const text = unit.repeat(Math.ceil(400_000 / unit.length));
    const nodes = parseInline(text);
    expect(nodes.length).toBe(1);
    expect(nodes[0]).toEqual({ kind: 'text', text });
  });

  it('finds the forms after 400 KB of unclosed brackets', () => {
    const text = `${'[x'.repeat(200_000)}[go](#there) **bold**`;
    // The first "[" opens a label that runs to the only "](": one link.
    expect(parseInline(text)).toEqual([
      { kind: 'link', text: `x${'[x'.repeat(199_999)}[go`, target: '#there' },
      { kind: 'text', text: ' ' }, { kind: 'strong', text: 'bold' },
    ]);
  });
});

describe('imageAddress', () => {
  it.each([
    ['images/01-tour.webp', 'images/01-tour.webp'],
    ['./x.png', './x.png'],
    ['data:image/png;base64,AAAA', 'data:image/png;base64,AAAA'],
    ['https://example.org/track.png', null],
    ['http://127.0.0.1:9/x.png', null],
    ['//example.org/x.png', null],
    ['  HTTPS://example.org/x.png', null],
    ['file:///etc/passwd', null],
    ['javascript:alert(1)', null],
    ['data:text/html,<b>', null],
    ['', null],
  ])('without a resolver %s is shown from %s', (src, address) => {
    expect(imageAddress(src)).toBe(address);
  });

  it('with a resolver, only its answer', () => {
    expect(imageAddress('https://example.org/x.png', () => '/assets/x.png')).toBe('/assets/x.png');
    expect(imageAddress('images/x.png', () => null)).toBeNull();
  });
});
