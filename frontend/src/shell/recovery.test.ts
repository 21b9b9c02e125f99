import { describe, expect, it } from 'vitest';
import { hasContent, recoveryText, recoveryWhat, recoveryWhen } from './recovery';

describe('recovery texts', () => {
  it.each([
    [0, 'less than a minute ago'], [89, 'less than a minute ago'], [90, 'about 2 minutes ago'],
    [150, 'about 3 minutes ago'], [3600, 'about 1 hour ago'], [86400 * 3, 'about 3 days ago'],
    [-50, 'less than a minute ago'],
  ])('saved %i s ago reads %j', (ago, text) => {
    expect(recoveryWhen(1_000_000 - ago, 1_000_000_000)).toBe(text);
  });

  it('names one or several documents', () => {
    expect(recoveryWhat([{ docPath: null, doc: '' }])).toBe('an untitled document');
    expect(recoveryWhat([{ docPath: '/a/sign.kv', doc: '' }, { docPath: null, doc: '' }]))
      .toBe('2 documents (sign.kv, untitled)');
    expect(recoveryText({ savedAt: 0, projects: [{ docPath: null, doc: '' }, { docPath: null, doc: '' }] }, 10_000))
      .toBe('Korvantile autosaved 2 documents (untitled, untitled) less than a minute ago, and those changes ' +
        'were never saved to a file. You can restore them as tabs or start fresh.');
  });

  it.each([
    ['{"sheets":[{"doc":{"layers":[]}},{"doc":{"layers":[{"objects":[{}]}]}}]}', true],
    ['{"sheets":[{"doc":{"layers":[{"objects":[]}]}}]}', false],
    ['{"layers":[{"objects":[{}]}]}', true],
    ['{"layers":[]}', false],
    ['not json', true],
  ])('hasContent(%s) is %s', (json, expected) => {
    expect(hasContent(json)).toBe(expected);
  });
});
