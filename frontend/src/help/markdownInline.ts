// The inline forms of the Markdown renderer, read in one pass. Release notes
// are remote text, so the reader's time must stay linear in their length:
// for every place it asks, through tables made once from the end of the
// text, where the next closing mark is, instead of searching again.
export type Inline =
  | { kind: 'text'; text: string }
  | { kind: 'strong'; text: string }
  | { kind: 'code'; text: string }
  | { kind: 'link'; text: string; target: string }
  | { kind: 'image'; alt: string; src: string };

/** For each index, the first index at or after it holding `mark`, or -1. */
function nextOf(text: string, mark: string): Int32Array {
  const next = new Int32Array(text.length + 1);
  next[text.length] = -1;
  for (let i = text.length - 1; i >= 0; i--) next[i] = text[i] === mark ? i : next[i + 1];
  return next;
}

interface Found {
  node: Inline;
  end: number;
}

/**
 * The forms, each tried at one place in this order (the first wins):
 * "**" text without asterisks "**"; a backtick, text without backticks, a
 * backtick; "[" text without "]" "](" target without ")" ")"; and "!" before
 * such a link, an image.
 */
function reader(text: string): (at: number) => Found | null {
  const star = nextOf(text, '*');
  const tick = nextOf(text, '`');
  const close = nextOf(text, ']');
  const paren = nextOf(text, ')');
  const bracketed = (at: number): { label: string; target: string; end: number } | null => {
    const j = close[at + 1];
    if (j < 0 || text[j + 1] !== '(') return null;
    const k = paren[j + 2] ?? -1;
    if (k < 0) return null;
    return { label: text.slice(at + 1, j), target: text.slice(j + 2, k), end: k + 1 };
  };
  return (at) => {
    const c = text[at];
    if (c === '*' && text[at + 1] === '*') {
      const j = star[at + 2] ?? -1;
      if (j > at + 2 && text[j + 1] === '*') return { node: { kind: 'strong', text: text.slice(at + 2, j) }, end: j + 2 };
    } else if (c === '`') {
      const j = tick[at + 1] ?? -1;
      if (j > at + 1) return { node: { kind: 'code', text: text.slice(at + 1, j) }, end: j + 1 };
    } else if (c === '[') {
      const b = bracketed(at);
      if (b) return { node: { kind: 'link', text: b.label, target: b.target }, end: b.end };
    } else if (c === '!' && text[at + 1] === '[') {
      const b = bracketed(at + 1);
      if (b) return { node: { kind: 'image', alt: b.label, src: b.target }, end: b.end };
    }
    return null;
  };
}

export function parseInline(text: string): Inline[] {
  const out: Inline[] = [];
  const formAt = reader(text);
  let plain = 0;
  for (let at = 0; at < text.length;) {
    const found = formAt(at);
    if (!found) {
      at++;
      continue;
    }
    if (at > plain) out.push({ kind: 'text', text: text.slice(plain, at) });
    out.push(found.node);
    at = plain = found.end;
  }
  if (plain < text.length) out.push({ kind: 'text', text: text.slice(plain) });
  return out;
}

/**
 * The address an image is shown from: the resolver's answer when there is
 * one; without one only a picture that needs no outside address (an
 * address relative to the page, or one carried in the text itself), so a
 * remote text never makes the page fetch anything.
 */
export function imageAddress(src: string, resolve?: (src: string) => string | null | undefined): string | null {
  if (resolve) return resolve(src) || null;
  const s = src.trim();
  if (/^data:image\//i.test(s)) return s;
  if (s.startsWith('//') || s.startsWith('\\') || /^[a-z][a-z0-9+.-]*:/i.test(s)) return null;
  return s || null;
}
