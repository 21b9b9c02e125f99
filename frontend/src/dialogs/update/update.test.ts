import { describe, expect, it } from 'vitest';
import {
  barPercent, byteText, createUpdateFlow, descriptionText, IDLE, latestText, NOTES_CUT_NOTE, NOTES_LIMIT, notesShown,
  progressText, readProgress, titleText, type UpdateDeps, type UpdateInfo, type UpdateState,
} from './update';

const offer: UpdateInfo = { available: true, version: '1.3.0', currentVersion: '1.2.9', notes: '# New' };
const none: UpdateInfo = { available: false, version: '', currentVersion: '1.2.9', notes: null };

describe('byte sizes and progress', () => {
  it.each([
    [0, '0 B'], [1023, '1023 B'], [1024, '1 KB'], [1536, '2 KB'], [1048575, '1024 KB'],
    [1048576, '1.0 MB'], [3355443, '3.2 MB'], [52428800, '50.0 MB'],
  ])('%i bytes → %s', (n, text) => {
    expect(byteText(n)).toBe(text);
  });

  it.each<[string, { downloaded: number; total: number | null } | null, string, number]>([
    ['nothing yet', { downloaded: 0, total: null }, 'Starting download\u2026', 8],
    ['unknown total', { downloaded: 3355443, total: null }, 'Downloading 3.2 MB\u2026', 8],
    ['known total', { downloaded: 512, total: 2048 }, 'Downloading 512 B of 2 KB\u2026', 25],
    ['more than the total', { downloaded: 3000, total: 2048 }, 'Downloading 3 KB of 2 KB\u2026', 100],
    ['a zero total counts as unknown', { downloaded: 10, total: 0 }, 'Downloading 10 B\u2026', 8],
    ['no progress', null, 'Starting download\u2026', 8],
  ])('%s', (_what, p, text, bar) => {
    expect([progressText(p), barPercent(p)]).toEqual([text, bar]);
  });

  it.each<[unknown, unknown]>([
    [{ downloaded: 10, total: 20 }, { downloaded: 10, total: 20 }],
    [{ downloaded: 10, total: null }, { downloaded: 10, total: null }],
    [{ downloaded: 10 }, { downloaded: 10, total: null }],
    [{ downloaded: '10', total: 20 }, null],
    [null, null],
  ])('payload %j reads as %j', (payload, read) => {
    expect(readProgress(payload)).toEqual(read);
  });
});

describe('texts by state', () => {
  const at = (s: Partial<UpdateState>): UpdateState => ({ ...IDLE, ...s });
  it.each<[string, UpdateState, string, string, string | null]>([
    ['checking', at({ phase: 'checking' }), 'Updates', 'Checking with the Korvantile update server.', null],
    ['an offer', at({ phase: 'result', info: offer }), 'Korvantile 1.3.0 is available',
      'You have 1.2.9. Updating downloads the new version and restarts the app.', null],
    ['nothing offered', at({ phase: 'result', info: none }), 'Updates', 'Checking with the Korvantile update server.',
      'Korvantile 1.2.9 is the latest version.'],
    ['"available" with an empty version is no offer', at({ phase: 'result', info: { ...offer, version: '' } }), 'Updates',
      'Checking with the Korvantile update server.', 'Korvantile 1.2.9 is the latest version.'],
    ['a failed check', at({ phase: 'result', info: none, error: 'offline' }), 'Updates',
      'Checking with the Korvantile update server.', null],
  ])('%s', (_what, s, title, description, latest) => {
    expect([titleText(s), descriptionText(s), latestText(s)]).toEqual([title, description, latest]);
  });
});

describe('release notes shown', () => {
  const line = 'x'.repeat(99) + '\n';  // 100 bytes a line
  const cutAt = (text: string) => `${text}\n\n${NOTES_CUT_NOTE}`;
  it.each<[string, UpdateInfo, string | null]>([
    ['short notes as they are', offer, '# New'],
    ['none without an offer', { ...none, notes: 'old' }, null],
    ['none when the offer has none', { ...offer, notes: null }, null],
    ['exactly the limit as it is', { ...offer, notes: 'é'.repeat(NOTES_LIMIT / 2) }, 'é'.repeat(NOTES_LIMIT / 2)],
    // 1 MiB the server may send: cut at the last line end within 64 KiB.
    ['a megabyte cut at a line end', { ...offer, notes: line.repeat(10486) }, cutAt(line.repeat(654) + 'x'.repeat(99))],
    // No line end at all: cut at the limit, never inside a character.
    ['one long line cut between characters', { ...offer, notes: `a${'é'.repeat(NOTES_LIMIT)}` },
      cutAt(`a${'é'.repeat(NOTES_LIMIT / 2 - 1)}`)],
  ])('%s', (_, info, shown) => {
    expect(notesShown(info)).toBe(shown);
  });
});

/** A flow over scripted commands that logs what it does, in order. */
function scripted(over: Partial<UpdateDeps> = {}) {
  const log: string[] = [];
  const states: UpdateState[] = [];
  let emit: (p: unknown) => void = () => {};
  const deps: UpdateDeps = {
    check: async () => {
      log.push('check');
      return offer;
    },
    install: async () => {
      log.push('install');
      emit({ downloaded: 100, total: null });
    },
    listen: async (fn) => {
      log.push('listen');
      emit = fn;
      return () => log.push('unlisten');
    },
    keepWork: async () => log.push('keepWork'),
    failureText: (f) => String(f),
    ...over,
  };
  const flow = createUpdateFlow(deps, (s) => states.push(s));
  return { flow, log, states };
}

describe('update flow', () => {
  it('keeps the work before installing and always stops listening', async () => {
    const ok = scripted();
    await ok.flow.open();
    await ok.flow.install();
    expect(ok.log).toEqual(['check', 'keepWork', 'listen', 'install', 'unlisten']);
    expect(ok.states.map((s) => s.phase)).toEqual(['checking', 'result', 'installing', 'installing', 'result']);
    expect(ok.states[3].progress).toEqual({ downloaded: 100, total: null });
    expect(ok.flow.get().info?.available).toBe(false);

    const failing = scripted({ install: () => Promise.reject('Download request failed with status: 404') });
    failing.flow.offer(offer);
    await failing.flow.install();
    expect(failing.log).toEqual(['keepWork', 'listen', 'unlisten']);
    expect([failing.flow.get().phase, failing.flow.get().error]).toEqual(['result', 'Download request failed with status: 404']);
  });

  it('does not install when the work could not be kept', async () => {
    const s = scripted({ keepWork: () => Promise.reject('Could not write the recovery file.') });
    s.flow.offer(offer);
    await s.flow.install();
    expect(s.log).toEqual([]);
    expect(s.flow.get().error).toBe('Could not write the recovery file.');
  });

  it('runs one check at a time and none for an opening already checked', async () => {
    let release: (i: UpdateInfo) => void = () => {};
    const s = scripted({ check: () => new Promise((r) => { s.log.push('check'); release = r; }) });
    const first = s.flow.check();
    void s.flow.check();
    void s.flow.open();
    release(none);
    await first;
    expect(s.log).toEqual(['check']);
    await s.flow.open();
    expect(s.log).toEqual(['check']);
    expect(s.flow.close()).toBe(true);
    expect(s.flow.get()).toEqual(IDLE);
  });

  it('refuses to close while installing', async () => {
    let finish: () => void = () => {};
    const s = scripted({ install: () => new Promise<void>((r) => { finish = r; }) });
    s.flow.offer(offer);
    const installing = s.flow.install();
    await new Promise((r) => setTimeout(r, 0));
    expect([s.flow.get().phase, s.flow.close()]).toEqual(['installing', false]);
    finish();
    await installing;
    expect(s.flow.close()).toBe(true);
  });

  it('keeps a failed check as its text', async () => {
    const s = scripted({ check: () => Promise.reject('network down') });
    await s.flow.open();
    expect([s.flow.get().phase, s.flow.get().error, s.flow.get().checked]).toEqual(['result', 'network down', true]);
  });
});
