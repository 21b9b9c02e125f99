// Times the assistant's search in Chromium on the built page: parsing the
// guide with its tables at start, and ranking questions over it. Reports only.
// Run: npm run bench:help
import { it } from 'vitest';
import { openWithProject, pageSuite } from '../tests/e2e/harness';
import { project } from '../tests/e2e/fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });

const QUESTIONS = [
  'How do I weld letters together?', 'My cutter is not listed', 'How do I make a print and cut sticker?',
  'How do I trace an image?', 'How do I curve text around a circle?', 'My cut is too deep',
  'why does the blade not cut through the vinyl when I send over wifi to my skycut',
  'remove the background from a photo and cut around it as a sticker with registration marks',
];

it('reports the guide search timings', async () => {
  const page = await openWithProject(suite, project(100, 100, [[{ id: 1, x: 10, y: 10, w: 50, h: 40 }]]));
  await page.waitForFunction(() => '__kvHelp' in window);
  const result = await page.evaluate((questions) => {
    type Help = {
      chapterFiles: { chapters: Record<string, string> };
      parseGuide(files: Record<string, string>): unknown[];
      buildIndex(topics: unknown[]): { documents: string[] };
      rankGuide(q: string, limit?: number, index?: unknown): unknown[];
    };
    const help = (window as unknown as { __kvHelp: Help }).__kvHelp;
    const startRuns: number[] = [];
    let index = help.buildIndex(help.parseGuide(help.chapterFiles.chapters));
    for (let i = 0; i < 20; i++) {
      const t0 = performance.now();
      index = help.buildIndex(help.parseGuide(help.chapterFiles.chapters));
      startRuns.push(performance.now() - t0);
    }
    const perQuestion: Record<string, number> = {};
    for (const q of questions) {
      help.rankGuide(q, 30, index);
      const runs = 20;
      const t0 = performance.now();
      for (let i = 0; i < runs; i++) help.rankGuide(q, 30, index);
      perQuestion[q] = (performance.now() - t0) / runs;
    }
    startRuns.sort((a, b) => a - b);
    return { documents: index.documents.length, startMedianMs: startRuns[10], perQuestion };
  }, QUESTIONS);
  console.log(`guide documents: ${result.documents}`);
  console.log(`parse guide + build tables: ${result.startMedianMs.toFixed(2)} ms (median of 20)`);
  for (const [q, ms] of Object.entries(result.perQuestion)) console.log(`rankGuide ${ms.toFixed(2)} ms  ${q}`);
  await page.close();
});
