// The guide promises only Ctrl chords the window answers.
import { describe, expect, it } from 'vitest';
import { CANVAS_CHORD_NAMES, FILE_CHORDS } from '../canvas/keys';
import { guideTopics } from './guide';

const answered = new Set<string>([...CANVAS_CHORD_NAMES, ...FILE_CHORDS]);

describe('the keys the guide names', () => {
  it('are each answered by the window', () => {
    const named = new Set<string>();
    for (const t of guideTopics) {
      for (const md of [t.intro, ...t.sections.map((s) => s.markdown)]) {
        for (const [, shift, key] of md.matchAll(/\bCtrl\+(Shift\+)?([A-Za-z0-9])\b/g)) {
          named.add(`${shift ? 'shift+' : ''}${key.toLowerCase()}`);
        }
      }
    }
    expect([...named].filter((chord) => !answered.has(chord))).toEqual([]);
    // The table of the guide's own keys, so the check above cannot pass on an empty guide.
    expect([...named].sort()).toEqual(['a', 'c', 'o', 'p', 's', 'shift+s', 'shift+z', 'v', 'y', 'z']);
  });
});
