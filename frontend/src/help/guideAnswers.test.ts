// The shipped guide answers the questions people are offered with the
// sections written for them.
import { describe, expect, it } from 'vitest';
import { EXAMPLE_QUESTIONS } from './assistantText';
import { isGoodAnswer, rankGuide } from './search';

const EXAMPLE_ANSWERS: Record<string, string> = {
  'How do I weld letters together?': 'welding-script-lettering-for-a-single-cut',
  'My cutter is not listed': 'my-cutter-is-not-listed',
  'How do I make a print and cut sticker?': 'print-and-cut-start-to-finish',
  'How do I trace an image?': 'vectorize-tracing-an-image-into-paths',
  'How do I curve text around a circle?': 'curving-a-word-around-a-circle',
  'My cut is too deep': 'plotter-defaults-force-speed-passes',
};

describe('the guide with its search', () => {
  it('has an answer table row for each example question', () =>
    expect(Object.keys(EXAMPLE_ANSWERS)).toEqual([...EXAMPLE_QUESTIONS]));

  it.each(Object.entries(EXAMPLE_ANSWERS))('%s -> %s', (question, section) => {
    const [top] = rankGuide(question);
    expect(top.section?.id).toBe(section);
    expect(isGoodAnswer(top)).toBe(true);
  });
});
