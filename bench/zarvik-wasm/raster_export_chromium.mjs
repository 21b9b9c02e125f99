// The page's raster renders in Chromium on the real engine: File -> Export ->
// PNG of a 12 x 12 in artboard at scale 2 (2,304 x 2,304 px) with the 2,000
// mixed objects, encoding included, and the process record's 320 px JPEG
// thumbnail. Reports, never fails. Run by hand from frontend/ after building
// the wasm tree and writing the project with render_items_node_timing.js:
//   node ../bench/zarvik-wasm/raster_export_chromium.mjs ../build/wasm/zarvik-wasm /tmp/mixed.kv
import { spawnSync } from 'node:child_process';
import { createReadStream, existsSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import http from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, resolve } from 'node:path';
import { createRequire } from 'node:module';

const [wasmDir, project] = process.argv.slice(2).map((p) => resolve(p));
const { chromium } = createRequire(join(process.cwd(), 'package.json'))('playwright-core');

// The page built for the page tests: it exposes window.__kv with the raster module.
const dist = mkdtempSync(join(tmpdir(), 'kv-bench-dist-'));
const built = spawnSync(join(process.cwd(), 'node_modules/.bin/vite'),
  ['build', '--mode', 'e2e', '--outDir', dist, '--emptyOutDir', '--logLevel', 'error'],
  { env: { ...process.env, KV_WASM_MODULE_DIR: wasmDir }, encoding: 'utf8' });
if (built.status !== 0) throw new Error(built.stderr);

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };
const server = http.createServer((req, res) => {
  const name = new URL(req.url, 'http://x').pathname;
  const file = join(dist, name === '/' ? 'index.html' : name);
  if (!file.startsWith(dist) || !existsSync(file) || statSync(file).isDirectory()) return res.writeHead(404).end();
  res.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' });
  createReadStream(file).pipe(res);
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const browser = await chromium.launch({ executablePath: process.env.KV_CHROMIUM ?? '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu'] });
const tab = await browser.newPage();
tab.on('pageerror', (e) => console.error(e));
// A shell that answers nothing: the page boots to an empty tab.
await tab.addInitScript(() => {
  window.__KV_IPC__ = {
    invoke: async (cmd) => (cmd === 'app_version' ? '1.2.9' : cmd === 'take_pending_open_files' ? [] : null),
    transformCallback: () => 0,
    unregisterListener: () => {},
  };
  localStorage.setItem('pelmorastix.tourAutoStart', 'false');
});
await tab.goto(`http://127.0.0.1:${server.address().port}/`);
await tab.waitForFunction(() => window.__kv !== undefined, null, { timeout: 120000 });
// The mix's image carries placeholder bytes; an export refuses a picture it cannot load, so give it a real one.
const doc = JSON.parse(readFileSync(project, 'utf8'));
const PIXEL = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';
for (const sheet of doc.sheets) for (const layer of sheet.doc.layers) for (const o of layer.objects) if (o.image) o.image.href = PIXEL;
const result = await tab.evaluate(async (text) => {
  const kv = window.__kv;
  kv.store.openProject('/bench/mixed.kv', text, 'kv');
  const editor = kv.store.editor;
  const best = async (runs, f) => {
    let min = Infinity, out;
    for (let i = 0; i < runs; i++) {
      const t = performance.now();
      out = await f();
      min = Math.min(min, performance.now() - t);
    }
    return [min, out];
  };
  const [png, blob] = await best(5, () => kv.raster.renderToBlob(editor, null, { scale: 2 }));
  const [paintOnly] = await best(5, () => kv.raster.renderForIcons(editor, null));
  const [thumb] = await best(10, () => kv.raster.thumbnail(editor, 320, 0.8));
  return `${editor.renderItems().length} items, ${editor.width} x ${editor.height} px: PNG at scale 2 ` +
    `${png.toFixed(0)} ms (${(blob.size / 1e6).toFixed(2)} MB), painting at 1,024 px ${paintOnly.toFixed(0)} ms, ` +
    `320 px JPEG thumbnail ${thumb.toFixed(1)} ms (best runs)`;
}, JSON.stringify(doc));
console.log(result);
await browser.close();
server.close();
rmSync(dist, { recursive: true, force: true });
