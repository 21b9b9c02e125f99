// The renderItems boundary timing of render_items_timing.mjs, in Chromium:
// serves the module folder and the project from 127.0.0.1 and times the
// facade's reading (pieces decoded and parsed one by one) in a page. Run by
// hand from frontend/ (for playwright-core) after building the wasm tree:
//   node ../bench/zarvik-wasm/render_items_chromium.mjs ../build/wasm/zarvik-wasm /tmp/mixed.kv
import { readFileSync } from 'node:fs';
import http from 'node:http';
import { join, resolve } from 'node:path';
import { createRequire } from 'node:module';

const [dir, project] = process.argv.slice(2).map((p) => resolve(p));
const { chromium } = createRequire(join(process.cwd(), 'package.json'))('playwright-core');

const page = `<!doctype html><script type="module">
import createZarvik from '/zarvik_wasm.js';
const mod = await createZarvik();
const text = await (await fetch('/project.kv')).text();
const utf8 = new TextDecoder('utf-8');
function itemsOf(answer) {
  if (typeof answer === 'string') return JSON.parse(answer);
  let out;
  let from = 0;
  for (let at = answer.indexOf(10); ; at = answer.indexOf(10, at + 1)) {
    const last = at < 0;
    if (!last && (answer[at - 1] !== 93 || answer[at + 1] !== 91)) continue;
    const part = JSON.parse(utf8.decode(answer.subarray(from, last ? answer.length : at)));
    if (!out) out = part; else for (const item of part) out.push(item);
    if (last) return out;
    from = at + 1;
  }
}
const best = (before, f) => {
  let min = Infinity;
  for (let i = 0; i < 30; i++) { before(i); const t = performance.now(); f(); min = Math.min(min, performance.now() - t); }
  return min.toFixed(2);
};
const shifted = JSON.parse(text);
for (const sheet of shifted.sheets) for (const layer of sheet.doc.layers) for (const o of layer.objects) o.transform[4] += 0.5;
const other = JSON.stringify(shifted);
// Every object restyled rather than moved: no kept item text serves.
const faded = JSON.parse(text);
for (const sheet of faded.sheets) for (const layer of sheet.doc.layers) for (const o of layer.objects) o.opacity = 0.875;
const restyled = JSON.stringify(faded);
const ed = new mod.Editor(1152, 1152);
ed.loadJson(text);
let items = [];
const warm = best(() => {}, () => { items = itemsOf(ed.renderItems()); });
const cold = best((i) => ed.loadJson(i % 2 ? text : other), () => { items = itemsOf(ed.renderItems()); });
const restyle = best((i) => ed.loadJson(i % 2 ? text : restyled), () => { items = itemsOf(ed.renderItems()); });
window.__result = items.length + ' items: warm ' + warm + ' ms, all moved ' + cold + ' ms, all restyled ' + restyle +
  ' ms (best of 30; goal 6 ms with every object changed)';
</script>`;

const server = http.createServer((req, res) => {
  const name = new URL(req.url, 'http://x').pathname;
  const files = { '/': [page, 'text/html'], '/project.kv': [() => readFileSync(project), 'application/json'],
    '/zarvik_wasm.js': [() => readFileSync(join(dir, 'zarvik_wasm.js')), 'text/javascript'],
    '/zarvik_wasm_bg.wasm': [() => readFileSync(join(dir, 'zarvik_wasm_bg.wasm')), 'application/wasm'] };
  const hit = files[name];
  if (!hit) return res.writeHead(404).end();
  res.writeHead(200, { 'Content-Type': hit[1] }).end(typeof hit[0] === 'function' ? hit[0]() : hit[0]);
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const browser = await chromium.launch({ executablePath: process.env.KV_CHROMIUM ?? '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu'] });
const tab = await browser.newPage();
tab.on('pageerror', (e) => console.error(e));
await tab.goto(`http://127.0.0.1:${server.address().port}/`);
console.log(await tab.waitForFunction(() => window.__result, null, { timeout: 120000 }).then((h) => h.jsonValue()));
await browser.close();
server.close();
