import { chromium } from 'playwright-core';
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
const dir = path.resolve('../build/frontend/dist-e2e');
const cache = process.env.CACHE === '1';
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };
const server = http.createServer((req, res) => {
  const p = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  const f = path.join(dir, p === '/' ? 'index.html' : p);
  if (!fs.existsSync(f) || fs.statSync(f).isDirectory()) { res.writeHead(404).end(); return; }
  const h = { 'Content-Type': types[path.extname(f)] ?? 'application/octet-stream' };
  if (cache && p.startsWith('/assets/')) h['Cache-Control'] = 'public, max-age=31536000, immutable';
  res.writeHead(200, h); fs.createReadStream(f).pipe(res);
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const url = `http://127.0.0.1:${server.address().port}/`;
const extra = (process.env.ARGS ?? '').split(' ').filter(Boolean);
const args = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync', ...extra];
const persistent = process.env.PERSIST === '1';
let context, browser;
if (persistent) context = await chromium.launchPersistentContext(fs.mkdtempSync('/tmp/kvprof-'), { executablePath: '/usr/bin/chromium', args });
else { browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args }); context = await browser.newContext(); }
const stat = () => { const f = fs.readFileSync('/proc/stat', 'utf8').split('\n')[0].split(/\s+/).slice(1).map(Number); return f[0] + f[1] + f[2] + f[5] + f[6]; };
const N = Number(process.env.N ?? 8);
for (let i = 0; i < N; i++) {
  const c0 = stat(); const t0 = Date.now();
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.__kv !== undefined && document.querySelector('.pm-project-tab'));
  await page.waitForFunction(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true)))));
  const t1 = Date.now(); 
  await page.close();
  await new Promise((r) => setTimeout(r, 1500));
  const c1 = stat();
  console.log(`page ${i}: ${t1 - t0} ms to ready, machine cpu ${(c1 - c0) / 100} s (incl 1.5 s idle)`);
}
await (browser ?? context).close();
server.close();
