import { describe, expect, it } from 'vitest';
import { canSend, emailOk, platformName, sendFailureText, supportRequest, versionNote } from './support';

describe('e-mail check', () => {
  it.each([
    ['ann@example.com', true],
    ['  ann@example.com  ', true],
    ['a@b.c', true],
    ['ann@example', false],
    ['ann.smith@example', false],
    ['@example.com', false],
    ['ann@.com', false],
    ['ann@example.', false],
    ['ann @example.com', false],
    ['ann@@example.com', false],
    ['', false],
  ])('%j → %s', (email, ok) => {
    expect(emailOk(email)).toBe(ok);
  });
});

describe('when a message may go', () => {
  const good = { kind: 'bug' as const, name: 'Ann', email: 'ann@example.com', subject: '', message: 'It broke.' };
  it.each<[string, Partial<typeof good>, boolean]>([
    ['all three given', {}, true],
    ['a blank name', { name: '   ' }, false],
    ['no dot after "@"', { email: 'ann@example' }, false],
    ['a blank message', { message: ' \n ' }, false],
    ['the subject may be empty', { subject: '' }, true],
  ])('%s', (_what, patch, ok) => {
    expect(canSend({ ...good, ...patch })).toBe(ok);
  });

  it('sends every text trimmed', () => {
    expect(supportRequest({ kind: 'feature', name: ' Ann ', email: ' a@b.co ', subject: ' S ', message: '\n M \n' }))
      .toEqual({ kind: 'feature', name: 'Ann', email: 'a@b.co', subject: 'S', message: 'M' });
  });
});

describe('texts', () => {
  it.each([
    ['', 'The message could not be sent. Please try again.'],
    ['  ', 'The message could not be sent. Please try again.'],
    ['The message could not be sent (502). Please try again.', 'The message could not be sent (502). Please try again.'],
  ])('failure %j shows %j', (text, shown) => {
    expect(sendFailureText(text)).toBe(shown);
  });

  it.each([['MacIntel', 'macOS'], ['Win32', 'Windows'], ['Linux x86_64', 'Linux'], ['', 'this computer']])(
    'platform %j is %s', (platform, name) => {
      expect(platformName(platform)).toBe(name);
    });

  it('names the version in parentheses once known', () => {
    expect(versionNote('1.2.9', 'Linux x86_64')).toBe(
      'Your message goes out with the app version (1.2.9) and the platform (Linux), so we can reproduce the problem.');
    expect(versionNote(null, '')).toBe(
      'Your message goes out with the app version and the platform (this computer), so we can reproduce the problem.');
  });
});
