// The placeholder page's self-check: it drives the command bridge the way the
// front end will and reports each step on the console ("KV-CHECK ..."), which
// the window smoke test reads.
const kv = window.__KV_IPC__;
const log = (...parts) => console.log(['KV-CHECK', ...parts].join(' '));

async function step(name, fn) {
  try {
    log(name, JSON.stringify(await fn()));
  } catch (e) {
    log(name, 'error', JSON.stringify(String(e)));
  }
}

async function features() {
  await step('uuid', () => typeof crypto.randomUUID === 'function' && /^[0-9a-f-]{36}$/.test(crypto.randomUUID()));
  await step('wasm-streaming', async () => {
    const probe = await fetch('/assets/empty.wasm');
    log('wasm-type', probe.headers.get('content-type'));
    const r = await WebAssembly.instantiateStreaming(fetch('/assets/empty.wasm'));
    return r.instance instanceof WebAssembly.Instance;
  });
  await step('module-worker', () => new Promise((resolve, reject) => {
    const w = new Worker('/assets/worker.js', {type: 'module'});
    w.onmessage = (e) => resolve(e.data.ok === true);
    w.onerror = (e) => reject(e.message || 'worker failed');
    w.postMessage('ping');
  }));
  await step('local-storage-runs', () => {
    const runs = Number(localStorage.getItem('kv-check-runs') || '0') + 1;
    localStorage.setItem('kv-check-runs', String(runs));
    return runs;
  });
  await step('webp-blob', () => new Promise((resolve) => {
    const c = document.createElement('canvas');
    c.width = c.height = 4;
    c.getContext('2d').fillRect(0, 0, 4, 4);
    c.toBlob((b) => resolve(b ? b.type : null), 'image/webp');
  }));
  await step('clipboard', async () => {
    await navigator.clipboard.writeText('korvantile');
    return true;
  });
}

// Nothing leaves our origin: no new windows, no navigation elsewhere.
async function containment() {
  log('window-open-refused', window.open('http://127.0.0.1:9/') === null);
  location.href = 'file:///etc/hostname';
  await new Promise((resolve) => setTimeout(resolve, 300));
  log('navigation-refused', location.protocol);
}

// The window test drives these steps from outside (it answers the native
// boxes and clicks the links) and drops a file in the working folder when
// the page may go on; the page looks for it through the application's own
// file read, which the access list does not check.
async function flag(name) {
  for (;;) {
    try {
      await kv.invoke('read_text_file', {path: name});
      return;
    } catch (_) {
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }
}

function link(id, href, blank, top) {
  const a = document.createElement('a');
  a.id = id;
  a.href = href;
  if (blank) a.target = '_blank';
  a.textContent = id;
  a.style.cssText = `position:fixed;left:40px;top:${top}px;width:320px;height:48px;display:block;background:#ddd`;
  document.body.appendChild(a);
  const r = a.getBoundingClientRect();
  return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];
}

async function plugins() {
  window.alert('hi');
  log('alert-called');
  await flag('alert.done');
  log('after-alert');

  let picked = null;
  await step('dialog-open', async () => (picked = await kv.invoke('plugin:dialog|open', {options: {title: 'Pick a picture'}})));
  const text = async (args) => new TextDecoder().decode(await kv.invoke('plugin:fs|read_file', args));
  if (picked) {
    await step('read-picked', () => text({path: picked}));
    await step('read-picked-url', () => text({path: 'file://' + encodeURI(picked)}));
    const sibling = picked.replace(/[^/]*$/, 'other.png');
    await step('read-sibling', () => text({path: sibling}));
  }
  await step('open-url-file', () => kv.invoke('plugin:opener|open_url', {url: 'file:///etc/hostname'}));

  const at = {
    file: link('file', 'file:///etc/hostname', true, 40),
    mailto: link('mailto', 'mailto:someone@example.org', true, 120),
    https: link('https', 'https://example.org/ctrl-clicked', false, 200),
  };
  log('links', JSON.stringify(at));
  await flag('links.done');
  log('origin', location.protocol);
}

async function main() {
  for (let i = 0; i < 50; i++) await kv.invoke('app_version');
  const t0 = performance.now();
  const n = 200;
  for (let i = 0; i < n; i++) await kv.invoke('app_version');
  log('round-trip-ms', ((performance.now() - t0) / n).toFixed(3));
  await step('version', () => kv.invoke('app_version'));
  const first = await kv.invoke('take_pending_open_files');
  const second = await kv.invoke('take_pending_open_files');
  log('pending', JSON.stringify(first), JSON.stringify(second));
  await step('acl', () => kv.invoke('plugin:updater|check'));
  await step('acl-set-size', () => kv.invoke('plugin:window|set_size', {value: {Logical: {width: 10, height: 10}}}));
  await step('window-title', () => kv.invoke('plugin:window|title'));
  await step('confirm', () => window.confirm('x'));
  if (first.some((p) => p.endsWith('plugins.flag'))) {
    await plugins();
    return;
  }
  if (first.length) {
    await step('bytes-answer', async () => {
      const b = await kv.invoke('read_binary_file', {path: first[0]});
      return b instanceof Uint8Array ? b.byteLength : 'not a Uint8Array: ' + Object.prototype.toString.call(b) + ' ' + JSON.stringify(b).slice(0, 40);
    });
  }
  await features();
  await containment();

  if (sessionStorage.getItem('kv-check-reloaded')) {
    // After a reload nobody listens: the armed guard must not hold the window.
    log('reloaded');
    return;
  }
  let count = 0;
  const handler = kv.transformCallback(async (event) => {
    count += 1;
    log('close-requested', count, JSON.stringify(event.payload));
    if (count >= 2) await kv.invoke('confirm_close');
  });
  await kv.invoke('plugin:event|listen', {event: 'app-close-requested', target: {kind: 'Any'}, handler});
  await kv.invoke('arm_close_guard', {armed: true});
  if (first.some((p) => p.endsWith('reload.flag'))) {
    sessionStorage.setItem('kv-check-reloaded', '1');
    log('reloading');
    location.reload();
    return;
  }
  log('armed');
}

main().catch((e) => log('failed', String(e)));
