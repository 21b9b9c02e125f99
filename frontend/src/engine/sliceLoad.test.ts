import { describe, expect, it } from 'vitest';
import { utf8Pieces } from './sliceLoad';

describe('project text turned into bytes a piece at a time', () => {
  const whole = (text: string) => Array.from(new TextEncoder().encode(text));
  const joined = (text: string, chars: number) => [...utf8Pieces(text, chars)].flatMap((piece) => Array.from(piece));

  // A pair that would straddle a piece's end stays whole; a lone surrogate
  // reads as the whole text's encoding reads it.
  it.each([
    ['plain text', 'abcdefghij', 3],
    ['a pair across the first end', 'ab\u{1F3A8}cd', 3],
    ['pairs back to back', '\u{1F3A8}\u{1F3A8}\u{1F3A8}', 3],
    ['a pair at every offset', 'x\u{1F3A8}y\u{1F3A8}\u{1F3A8}zz\u{1F3A8}', 2],
    ['a lone high surrogate at the end', 'abc\uD83C', 2],
    ['a lone low surrogate', 'a\uDFA8bc', 2],
    ['accents and text of other scripts', 'é—日本語ü', 4],
    ['an empty text', '', 4],
  ])('%s', (_what, text, chars) => {
    expect(joined(text, chars)).toEqual(whole(text));
  });

  it('makes pieces of the size asked for', () => {
    expect([...utf8Pieces('a'.repeat(10), 4)].map((piece) => piece.length)).toEqual([4, 4, 2]);
  });
});
