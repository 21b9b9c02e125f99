import { describe, expect, it } from 'vitest';
import { availableSteps, platformModifiers, tourSteps } from './steps';

describe('tour steps', () => {
  it('has 42 steps, the Orbit step only while its button exists', () => {
    const steps = tourSteps(platformModifiers('Linux x86_64'));
    expect(steps).toHaveLength(42);
    expect(availableSteps(steps, () => true)).toHaveLength(42);
    expect(availableSteps(steps, (t) => t !== 'tool-orbit')).toHaveLength(41);
    expect(availableSteps(steps, () => false).map((s) => s.title)).toEqual(['Welcome to Korvantile', 'That is the tour']);
  });

  it.each([
    ['MacIntel', 'Cmd+Z', 'Option'], ['Linux x86_64', 'Ctrl+Z', 'Alt'], ['Win32', 'Ctrl+Z', 'Alt'],
  ])('on %s the bodies name %s and %s', (platform, undo, option) => {
    const steps = tourSteps(platformModifiers(platform));
    expect(steps.find((s) => s.title === 'Undo and redo')?.body).toContain(undo);
    for (const title of ['Edit nodes (N)', 'Rectangle and Square (R)', 'Line (L)']) {
      expect(steps.find((s) => s.title === title)?.body).toContain(option);
    }
  });
});
