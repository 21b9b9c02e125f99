import { describe, expect, it } from 'vitest';
import { htmlPath, localiseReport, reportFileName } from './processRecord';

describe('report file', () => {
  it.each([
    ['sign.kv', 'sign process record.html'],
    ['my.logo.kv', 'my.logo process record.html'],
    ['', 'Untitled process record.html'],
    ['.kv', '.kv process record.html'],
    ['Untitled 2', 'Untitled 2 process record.html'],
  ])('name for %j', (name, expected) => expect(reportFileName(name)).toBe(expected));

  it.each([
    ['/w/report', '/w/report.html'],
    ['/w/report.HTML', '/w/report.HTML'],
    ['/w/report.Htm', '/w/report.Htm'],
    ['/w/report.html.txt', '/w/report.html.txt.html'],
    ['/w/html', '/w/html.html'],
  ])('path %j', (path, expected) => expect(htmlPath(path)).toBe(expected));
});

describe('localiseReport', () => {
  const page = [
    '<p><time datetime="2026-03-05T14:07:09Z" data-f="date">2026-03-05</time></p>',
    '<td><time datetime="2026-03-05T14:07:09Z" data-f="time">14:07 UTC</time></td>',
    '<td><time datetime="2026-03-05T23:30:00Z" data-f="datetime">2026-03-05 23:30 UTC</time></td>',
    '<td><time datetime="not a time" data-f="time">?? UTC</time></td>',
    '<footer><p class="muted">Times are shown in <span data-tz>UTC</span>.</p></footer>',
  ].join('\n');

  it('writes local dates and times by data-f and names the zone', () => {
    const out = localiseReport(page, 'en-GB', 'Europe/Berlin').split('\n');
    expect(out).toEqual([
      '<p><time datetime="2026-03-05T14:07:09Z" data-f="date">5 Mar 2026</time></p>',
      '<td><time datetime="2026-03-05T14:07:09Z" data-f="time">15:07</time></td>',
      // Past midnight in Berlin: the local date moves on.
      '<td><time datetime="2026-03-05T23:30:00Z" data-f="datetime">6 Mar 2026, 00:30</time></td>',
      '<td><time datetime="not a time" data-f="time">?? UTC</time></td>',
      '<footer><p class="muted">Times are shown in <span data-tz>the Europe/Berlin time zone</span>.</p></footer>',
    ]);
  });

  it('follows the locale', () => {
    // ICU versions differ in the space before AM.
    expect(localiseReport(page, 'en-US', 'America/New_York').split('\n')[1].replace(/[\u202f\u00a0]/g, ' '))
      .toBe('<td><time datetime="2026-03-05T14:07:09Z" data-f="time">9:07 AM</time></td>');
  });
});
