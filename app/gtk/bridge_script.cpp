// The page side of the command bridge, injected as a user script into the
// main frame before any page script runs. The page calls
//   window.__KV_IPC__.invoke(name, args = {}) -> Promise
// which resolves with the command's JSON answer (a Uint8Array for raw-byte
// answers) or rejects with the error sentence, a string. A call whose
// arguments hold bytes (typed arrays, ArrayBuffers or Blobs, at any depth;
// a Blob of a text type stands for its text) or long text is posted to our
// scheme with those values as bytes beside the JSON text (see
// app/commands/wire.h); any other call is a script message. Events arrive
// through listeners registered with invoke("plugin:event|listen",
// {event, target, handler}), where handler is an id from
// window.__KV_IPC__.transformCallback(fn); each listener gets
// {event, id, payload}. unregisterListener(event, eventId) forgets the page
// side of a subscription before "plugin:event|unlisten" is sent.
#include "gtk/bridge_script.h"

namespace gtk_shell {

const char* bridge_script() {
  return R"JS((function () {
  'use strict';
  if (window.__KV_IPC__) return;
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.kv;
  const callbacks = new Map();
  const listeners = new Map();  // eventId -> {event, handler}
  let nextCallback = 1;

  function transformCallback(fn, once) {
    const id = nextCallback++;
    callbacks.set(id, {fn: fn, once: !!once});
    return id;
  }
  function unregisterCallback(id) { callbacks.delete(id); }
  function unregisterListener(event, eventId) {
    const l = listeners.get(eventId);
    if (l && l.event === event) listeners.delete(eventId);
  }
  function runCallback(id, data) {
    const cb = callbacks.get(id);
    if (!cb) return false;
    if (cb.once) callbacks.delete(id);
    try { cb.fn(data); } catch (e) { console.error(e); }
    return true;
  }

  const encoder = new TextEncoder();
  // Text this long crosses as UTF-8 bytes: JSON would copy and escape it.
  const LONG_TEXT = 1 << 16;
  const isBytes = (v) => v instanceof ArrayBuffer || ArrayBuffer.isView(v);
  const byteView = (v) => v instanceof ArrayBuffer ? new Uint8Array(v)
                                                   : new Uint8Array(v.buffer, v.byteOffset, v.byteLength);

  // The arguments' JSON text, each byte value and long text replaced by the
  // number of its blob.
  function argsText(args, blobs) {
    return JSON.stringify(args, function (key, value) {
      if (isBytes(value)) {
        blobs.push(byteView(value));
        return {$bytes: blobs.length - 1};
      }
      if (value instanceof Blob) {
        blobs.push(value);
        return value.type.startsWith('text/') ? {$text: blobs.length - 1} : {$bytes: blobs.length - 1};
      }
      if (typeof value === 'string' && value.length >= LONG_TEXT) {
        blobs.push(encoder.encode(value));
        return {$text: blobs.length - 1};
      }
      return value;
    });
  }

  async function post(cmd, text, blobs, raw) {
    // One buffer: WebKit hands a scheme handler no body made of Blobs.
    const parts = await Promise.all(blobs.map(async (b) => b instanceof Blob ? new Uint8Array(await b.arrayBuffer()) : b));
    const head = {cmd: cmd, blobs: parts.map((b) => b.byteLength)};
    if (raw) {
      head.raw = true;
    } else {
      const encoded = encoder.encode(text);
      head.args = encoded.byteLength;
      parts.unshift(encoded);
    }
    parts.unshift(encoder.encode(JSON.stringify(head) + '\n'));
    const body = new Uint8Array(parts.reduce((n, p) => n + p.byteLength, 0));
    let at = 0;
    for (const p of parts) {
      body.set(p, at);
      at += p.byteLength;
    }
    const response = await fetch('/__kv/call', {method: 'POST', body: body});
    const type = response.headers.get('content-type') || '';
    if (type.startsWith('application/octet-stream')) return new Uint8Array(await response.arrayBuffer());
    const answer = await response.text();
    if (type.startsWith('application/json')) return JSON.parse(answer);
    throw answer;
  }

  async function send(cmd, args) {
    if (isBytes(args)) return post(cmd, '', [byteView(args)], true);
    const blobs = [];
    const text = argsText(args, blobs);
    if (blobs.length) return post(cmd, text, blobs, false);
    if (!channel) throw 'the native bridge is not available';
    const reply = await channel.postMessage({cmd: cmd, args: text});
    if (reply[0] === 2) throw reply[1];
    return reply[0] === 1 ? new Uint8Array(await (await fetch(reply[1])).arrayBuffer()) : JSON.parse(reply[1]);
  }

  async function invoke(cmd, args, options) {
    if (args === undefined || args === null) args = {};
    cmd = String(cmd);
    const value = await send(cmd, args);
    if (cmd === 'plugin:event|listen') {
      listeners.set(value, {event: args.event, handler: args.handler});
    } else if (cmd === 'plugin:event|unlisten') {
      listeners.delete(args.eventId);
    }
    return value;
  }

  // Called by the native side with the event name and the payload's JSON text.
  function deliver(event, payloadJson) {
    const payload = JSON.parse(payloadJson);
    let delivered = 0;
    for (const [id, l] of listeners) {
      if (l.event === event && runCallback(l.handler, {event: event, id: id, payload: payload})) delivered++;
    }
    return delivered;
  }

  Object.defineProperty(window, '__KV_IPC__', {
    value: Object.freeze({invoke, transformCallback, unregisterCallback, unregisterListener, deliver}),
    writable: false, configurable: false
  });

  window.alert = function (message) {
    invoke('plugin:dialog|message', {message: String(message)}).catch(function () {});
  };
  window.confirm = function (message) {
    invoke('plugin:dialog|confirm', {message: String(message)}).catch(function () {});
    return false;
  };

  // New-window links and Ctrl/Shift clicks on outside links go to the system's
  // handler; the page itself never leaves its origin.
  document.addEventListener('click', function (e) {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    const a = e.target && e.target.closest ? e.target.closest('a') : null;
    if (!a || !a.href) return;
    if (a.target !== '_blank' && !e.ctrlKey && !e.shiftKey) return;
    let url;
    try { url = new URL(a.href); } catch (_) { return; }
    if (['http:', 'https:', 'mailto:', 'tel:'].indexOf(url.protocol) < 0) return;
    e.preventDefault();
    invoke('plugin:opener|open_url', {url: url.href}).catch(function (err) { console.error(err); });
  });
})();
)JS";
}

}  // namespace gtk_shell
