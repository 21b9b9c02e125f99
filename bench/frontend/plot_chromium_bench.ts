// The Cut preview's wait in Chromium on the real engine: a 100,000-segment
// answer drawn after it arrives. Reports, asserts nothing.
import { it } from 'vitest';
import { openWithProject, pageSuite } from '../../frontend/tests/e2e/harness';
import { project } from '../../frontend/tests/e2e/fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const doc = project(960, 960, [[{ id: 1, x: 100, y: 100, w: 200, h: 100 }]]);
const machines = JSON.stringify({ machines: [{ profileId: 'generic-hpgl', label: 'HPGL cutter',
  options: { units: 'mm', scale: 1, profile_id: 'generic-hpgl' }, transport: 'wifi' }], activeId: 'generic-hpgl' });

it('a 100,000-segment Cut preview drawn after its answer', async () => {
  const page = await openWithProject(suite, doc, { viewport: { width: 1280, height: 900 }, prefs: { machines },
    fake: { native: ['machine_catalog'], hold: ['plot_preview'],
      answers: { list_cutters: [], list_printers: [], list_serial_ports: [] } } });
  await page.getByRole('button', { name: 'Plot', exact: true }).click();
  await page.getByRole('dialog', { name: 'Plotter' }).waitFor();
  const cdp = process.env.KV_PROFILE ? await page.context().newCDPSession(page) : null;
  if (cdp) { await cdp.send('Profiler.enable'); await cdp.send('Profiler.start'); }
  const ms = await page.evaluate(async () => {
    const fake = (window as unknown as { __KV_FAKE__: { pending(): { id: number; cmd: string }[];
      settle(id: number, ok: boolean, v: unknown): boolean } }).__KV_FAKE__;
    while (!fake.pending().some((p) => p.cmd === 'plot_preview')) await new Promise((r) => setTimeout(r, 10));
    const segments = [];
    for (let i = 0; i < 100_000; i++) {
      const x = (i % 400) * 0.6, y = Math.floor(i / 400) * 1;
      segments.push({ pen: i % 2 ? 'down' : 'up', points: [[x, y], [x + 0.5, y + 0.5]], tool_change: null });
    }
    const answer = { page: [[0, 0], [254, 0], [254, 254], [0, 254]], tools: [], segments };
    const counts = () => document.querySelector('[data-testid="cut-preview-counts"]')?.textContent ?? '';
    // A request superseded while held is dropped when answered; the newest one then goes out.
    let t = 0;
    while (!counts().startsWith('50000 draws')) {
      const held = fake.pending().find((p) => p.cmd === 'plot_preview');
      if (held) {
        t = performance.now();
        fake.settle(held.id, true, answer);
      }
      await new Promise((r) => setTimeout(r, 1));
    }
    await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    return performance.now() - t;
  });
  if (cdp) {
    const { profile } = await cdp.send('Profiler.stop') as { profile: { nodes: { id: number; callFrame: { functionName: string; url: string; lineNumber: number } }[]; samples: number[]; timeDeltas: number[] } };
    const byId = new Map(profile.nodes.map((n) => [n.id, n]));
    const self = new Map<string, number>();
    profile.samples.forEach((id, i) => { const n = byId.get(id)!; const k = `${n.callFrame.functionName || '(anon)'} ${n.callFrame.url.split('/').pop()}:${n.callFrame.lineNumber}`; self.set(k, (self.get(k) ?? 0) + profile.timeDeltas[i]); });
    for (const [k, v] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 15)) console.log((v / 1000).toFixed(1).padStart(8), k);
  }
  console.log(`100,000-segment Cut preview: ${ms.toFixed(1)} ms from its answer to the drawn frame`);
  await page.close();
});
