import { describe, expect, it } from 'vitest';
import { MemoryStorage } from '../../store/testing';
import { Prefs } from '../../store/prefs';
import { hatchCountText } from './lineFill';
import { FillProfiles, matchingProfile, parseProfiles, previewCaption, profileSummary } from './profiles';

const lines15 = { id: 'a', name: 'Fine pen', pattern: 'lines' as const, spacing: 1.5, unit: 'mm' as const, angleDeg: 45 };

describe('fill profiles', () => {
  it('keeps the valid entries of a partly malformed list', () => {
    const text = JSON.stringify([lines15, { ...lines15, id: 'b', spacing: 0 }, { ...lines15, id: 'c', pattern: 'voronoi' },
      { ...lines15, id: 'd', unit: 'cm' }, null, 'x', { ...lines15, id: 'e', angleDeg: '45' },
      { ...lines15, id: 'f', name: 'Rings', pattern: 'concentric', unit: 'in', spacing: 0.1 }]);
    expect(parseProfiles(text).map((p) => p.id)).toEqual(['a', 'f']);
    expect(parseProfiles('{"a":1}')).toEqual([]);
    expect(parseProfiles('not json')).toEqual([]);
  });

  it.each([
    { fill: { pattern: 'lines', spacing: 5.669, angleDeg: 45 }, match: 'a' },
    { fill: { pattern: 'lines', spacing: 5.69, angleDeg: 45 }, match: null },
    { fill: { pattern: 'lines', spacing: 5.669, angleDeg: 45.01 }, match: null },
    { fill: { pattern: 'cross', spacing: 5.669, angleDeg: 45 }, match: null },
    { fill: { pattern: 'concentric', spacing: 9.6, angleDeg: 80 }, match: 'f' },
  ])('matches $fill to $match', ({ fill, match }) => {
    const list = [lines15, { ...lines15, id: 'f', pattern: 'concentric' as const, unit: 'in' as const, spacing: 0.1 }];
    expect(matchingProfile(list, fill)?.id ?? null).toBe(match);
    if (match === 'a') expect(profileSummary(lines15)).toBe('Lines, 1.5 mm, 45°');
  });

  it.each([
    [0.3, 'mm', false, 'Shown in a 10 × 5 mm rectangle.'],
    [1.5, 'mm', false, 'Shown in a 50 × 25 mm rectangle.'],
    [9, 'mm', false, 'Shown in a 100 × 50 mm rectangle.'],
    [0.0625, 'in', true, 'Nothing fits a 2 × 1 in rectangle at this spacing.'],
    [null, 'in', false, 'Enter a spacing above zero to see the fill.'],
  ] as const)('preview of spacing %s %s', (spacing, unit, empty, caption) => {
    expect(previewCaption(spacing, unit, empty)).toBe(caption);
  });

  it('names are unique trimmed and case-insensitively; an empty name takes the summary; changes are saved whole', () => {
    const storage = new MemoryStorage();
    const list = new FillProfiles();
    list.attach(new Prefs(() => storage));
    let told = 0;
    list.subscribe(() => told++);
    const draft = { name: '', pattern: 'wave' as const, spacing: 2, unit: 'mm' as const, angleDeg: 0 };
    const made = list.create(draft)!;
    expect(made.name).toBe('Wave, 2 mm, 0°');
    expect(list.create({ ...draft, name: '  wave, 2 MM, 0° ' })).toBeNull();
    expect(list.problem({ ...draft, name: 'WAVE, 2 mm, 0°' })).toBe(
      'Another profile is already named "WAVE, 2 mm, 0°". Choose a different name.');
    expect(list.update(made.id, { ...draft, name: 'Wave, 2 mm, 0°', spacing: 3 })?.spacing).toBe(3);
    expect(list.create({ ...draft, name: 'Zero', spacing: 0 })).toBeNull();
    expect(JSON.parse(storage.pref('fillProfiles')!)).toHaveLength(1);
    list.remove(made.id);
    expect(list.get()).toEqual([]);
    expect(told).toBe(3);
  });

  it.each([
    [1, 'continuous', '1 stroke, pen down once'], [3, 'concentric', '3 strokes'], [1, 'lines', '1 line'],
    [0, 'cross', '0 lines'],
  ])('%i %s fill reads %j', (n, pattern, text) => {
    expect(hatchCountText(n, pattern)).toBe(text);
  });
});
