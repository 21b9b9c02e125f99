// The shipped guide answers the questions people are offered, and every
// error sentence family reaches the section written for it.
import { describe, expect, it } from 'vitest';
import { EXAMPLE_QUESTIONS } from './assistantText';
import { findErrorSection, isGoodAnswer, rankGuide } from './search';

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

  it.each([
    ['Could not reach 192.168.1.9: IP address did not resolve.', 'plot', 'sending-over-wi-fi-or-a-serial-port-fails'],
    ["Windows won't let Korvantile use the cutter.", 'plot', 'usb-cutter-not-found-on-windows'],
    ['Cutter not found.', 'plot', 'my-cutter-is-not-listed'],
    ['The print queue refused the job.', 'plot', 'sending-to-a-printer-or-driver-queue'],
    ['The cutter ignored it.', 'plot', 'the-job-was-sent-but-the-machine-did-nothing'],
    ['Registration marks were not found.', 'plot', 'registration-marks-are-not-detected'],
    ['That font is not installed.', 'plot', 'fonts-are-missing'],
    ['Could not load the font list.', 'fonts', 'fonts-are-missing'],
    ['That picture is too large to place.', 'image', 'an-image-will-not-import'],
    ['That file is not a Korvantile project.', 'file', 'the-app-says-it-could-not-read-a-file'],
    ['The scale is not 1:1.', 'print', 'print-is-not-at-1-1-scale'],
    ['The printer is offline.', 'print', 'troubleshooting-prints'],
    ['Could not reach the update server.', 'update', 'the-update-check-fails'],
  ])('%s (%s)', (sentence, area, target) => {
    const found = findErrorSection(sentence, area);
    expect(found?.target).toBe(target);
    const [top] = rankGuide(found!.heading);
    expect(top.section?.id).toBe(target);
  });
});
