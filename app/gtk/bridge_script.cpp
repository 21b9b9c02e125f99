// The page side of the command bridge, injected as a user script into the
// main frame before any page script runs. The page calls
//   window.__KV_IPC__.invoke(name, args = {}) -> Promise
// which resolves with the command's JSON answer (an ArrayBuffer for raw-byte
// answers) or rejects with the error sentence, a string. Events arrive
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

  async function invoke(cmd, args, options) {
    if (!channel) throw 'the native bridge is not available';
    if (args === undefined || args === null) args = {};
    let message;
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
      const view = args instanceof ArrayBuffer ? new Uint8Array(args)
                                               : new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
      message = {cmd: String(cmd), bytes: Array.from(view)};
    } else {
      message = {cmd: String(cmd), args: JSON.stringify(args)};
    }
    const reply = await channel.postMessage(message);
    if (reply[0] === 2) throw reply[1];
    const value = reply[0] === 1 ? await (await fetch(reply[1])).arrayBuffer() : JSON.parse(reply[1]);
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
