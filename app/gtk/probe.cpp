/*
 * Runs a script inside the loaded page and leaves its JSON answer, a final picture and any step
 * pictures in a folder named by the environment. probe_folder decides whether the probe is on, and
 * attach_probe then prepares one Probe, which is handed to the later callbacks as their data
 * pointer. The first finished load starts the script, its result starts the window snapshot, and
 * the snapshot's callback writes the results and quits the main loop. Step pictures run beside
 * this chain, each with its own Shot. The probe has to be attached before the page finishes
 * loading, because that event is its only trigger.
 */
#include "gtk/probe.h"

#include "app/files/files.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gtk_shell {
namespace {

// Given to every probe script: until(test, ms) waits for test() to
// answer something true, or for ms to pass, and answers its last value.
constexpr const char* probe_helpers = R"JS(
// probeShot(name) keeps the page's picture as <folder>/<NN>-<name>.png and
// answers once it is written.
const probeShot = (name) => window.webkit.messageHandlers.kvProbeShot.postMessage(String(name));
const until = async (test, ms) => {
  const end = Date.now() + ms;
  for (;;) {
    const value = test();
    if (value || Date.now() > end) return value;
    await new Promise((r) => setTimeout(r, 50));
  }
};
)JS";

// Fixed text: the variable only turns the probe on and names where its
// results go, it never supplies script.
constexpr const char* probe_script = R"JS(
const out = {};
out.booted = !!(await until(() => document.querySelector('.pm-project-tab') && !document.querySelector('.pm-loading'), 60000));
out.tabs = Array.from(document.querySelectorAll('.pm-project-tab-name'), (e) => e.textContent);
// The recovery check answers before the Start screen shows.
out.start = !!(await until(() => document.querySelector('.pm-start'), 15000));
const crash = document.querySelector('.pm-crash');
out.crash = crash ? crash.textContent : null;
// The engine's address is baked into the page's scripts: the entry and the
// chunks it loads, followed from their imports ("./<name>-<tag>.js", in any quotes).
const bundle = document.querySelector('script[type=module][src]');
let text = '';
const chunks = bundle ? [new URL(bundle.src)] : [];
for (let i = 0; i < chunks.length && i < 50; i++) {
  const code = await (await fetch(chunks[i])).text();
  text += code + '\n';
  for (const m of code.matchAll(/["'`](\.\/[\w.-]+\.js)["'`]/g)) {
    const next = new URL(m[1], chunks[i]);
    if (!chunks.some((c) => c.href === next.href)) chunks.push(next);
  }
}
const found = text.match(/\/assets\/zarvik_wasm_bg-[\w-]+\.wasm/);
out.wasm = found ? found[0] : null;
if (out.wasm) {
  const response = await fetch(out.wasm);
  out.wasmType = response.headers.get('content-type');
  try {
    await WebAssembly.compileStreaming(fetch(out.wasm));
    out.wasmStreams = true;
  } catch (e) {
    out.wasmStreams = String(e);
  }
}
try {
  out.version = await window.__KV_IPC__.invoke('app_version');
} catch (e) {
  out.version = { error: String(e) };
}
// A file import runs in a worker of its own, handed the page's compiled
// engine: one small drawing read there, as the import client asks for it.
const importer = text.match(/\/assets\/import\.worker-[\w-]+\.js/);
if (out.wasm && importer) {
  const code = await WebAssembly.compileStreaming(fetch(out.wasm)).catch(() => null);
  out.importWorker = await new Promise((resolve) => {
    const worker = new Worker(importer[0], { type: 'module' });
    const done = (what) => {
      worker.terminate();
      resolve(what);
    };
    setTimeout(() => done('no answer'), 30000);
    worker.onerror = (e) => done('failed: ' + e.message);
    worker.onmessage = (e) => {
      // The project comes as compact text in bytes, in the pieces the engine wrote it in.
      const utf8 = new TextDecoder();
      const text = (pieces) => pieces.map((p) => utf8.decode(p, { stream: true })).join('') + utf8.decode();
      if (e.data.type === 'imported') done('sheets ' + JSON.parse(text([].concat(e.data.project))).sheets.length);
      else if (e.data.type === 'failed') done('failed: ' + e.data.message);
    };
    const request = { type: 'import', engine: code, memoryCap: 1 << 30, kind: 'svg', fileName: 'probe.svg',
      content: '<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="4" height="4"/></svg>',
      width: 100, height: 100, svgDpi: 96, fitArtboard: false };
    try {
      worker.postMessage(request);
      out.importerGotEngine = !!code;
    } catch (e) {
      out.importerGotEngine = String(e);
      worker.postMessage({ ...request, engine: null });
    }
  });
}
// WebKitGTK's canvas answers PNG when asked for WebP; the page's exports then
// go through encode_webp, whose raw-byte answer is checked here.
const canvas = document.createElement('canvas');
canvas.width = 3;
canvas.height = 2;
const ctx2d = canvas.getContext('2d');
ctx2d.fillStyle = 'rgba(255, 0, 0, 0.5)';
ctx2d.fillRect(0, 0, 3, 2);
const blobOf = (type) => new Promise((r) => canvas.toBlob(r, type));
const asked = await blobOf('image/webp');
out.webpBlobType = asked ? asked.type : null;
try {
  const png = new Uint8Array(await (await blobOf('image/png')).arrayBuffer());
  const bytes = await window.__KV_IPC__.invoke('encode_webp', { png });
  if (!(bytes instanceof Uint8Array)) throw 'encode_webp answered ' + Object.prototype.toString.call(bytes);
  const tag = (a, b) => String.fromCharCode(...bytes.slice(a, b));
  out.encodeWebp = tag(0, 4) + '/' + tag(8, 12);
} catch (e) {
  out.encodeWebp = { error: String(e) };
}
// Two frames so the snapshot shows what the page has just drawn.
await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
return JSON.stringify(out);
)JS";

// Empty pieces are kept: "/a.js:" gives "/a.js" and "", and an empty list gives one empty path.
// attach_probe refuses an empty path, so a stray colon is reported and not skipped.
std::vector<std::string> split_paths(const std::string& list) {
  std::vector<std::string> paths;
  std::size_t from = 0;
  for (;;) {
    const std::size_t colon = list.find(':', from);
    // Without a further colon the length is npos minus from, which still reaches past the end, so
    // substr takes the rest of the list.
    paths.push_back(list.substr(from, colon - from));
    if (colon == std::string::npos) return paths;
    from = colon + 1;
  }
}

// The state of the single run. The view is borrowed, and the callbacks hold plain pointers to this
// object, so it must stay in place once the signals are connected.
struct Probe {
  WebKitWebView* view;
  std::string folder;
  // Set at the first finished load, so a reload or later navigation does not run the script again.
  bool started = false;
  // JSON text, either the script's own answer or an error object made in on_script_done.
  std::string answer;
  // A test's own script and the input it is called with, or empty for the
  // fixed check above.
  std::string script;
  // The text of input.json, or "{}"; the script receives it as a string and has to parse it
  // itself.
  std::string input;
  // The number of step pictures asked for so far, used as the prefix of their file names.
  int shots = 0;
};

// The last step on every path where the script was started. The note explains a missing picture
// and goes only to standard output, so probe.json holds nothing but the answer.
void finish(Probe* probe, const std::string& note) {
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the loop is told to quit.
  std::ofstream(probe->folder + "/probe.json", std::ios::trunc) << probe->answer << "\n";
  std::printf("KV-PROBE %s\n", probe->answer.c_str());
  if (!note.empty()) std::printf("KV-PROBE-NOTE %s\n", note.c_str());
  std::fflush(stdout);
  // The probe ends the run itself: an armed close guard would hold a close.
  gtk_main_quit();
}

// A failed snapshot becomes a note and still leads to finish; returning early here would leave the
// application running with no end to the probe.
void on_snapshot(GObject* source, GAsyncResult* result, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  GError* error = nullptr;
  cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
  std::string note;
  if (!surface) {
    note = std::string("no snapshot: ") + (error ? error->message : "unknown");
    g_clear_error(&error);
  } else {
    const std::string png = probe->folder + "/window.png";
    if (cairo_surface_write_to_png(surface, png.c_str()) != CAIRO_STATUS_SUCCESS) note = "snapshot not written";
    cairo_surface_destroy(surface);
  }
  finish(probe, note);
}

// What one step picture needs until its snapshot arrives. It owns a reference to the reply and one
// to the context, both released in on_step_snapshot.
struct Shot {
  std::string png;
  WebKitScriptMessageReply* reply;
  JSCContext* context;  // the asking script's, for its answer
};

void on_step_snapshot(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes back the object that on_shot_message allocated, so it is freed when this callback
  // returns.
  std::unique_ptr<Shot> shot(static_cast<Shot*>(data));
  GError* error = nullptr;
  cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
  bool written = false;
  if (surface) {
    written = cairo_surface_write_to_png(surface, shot->png.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
  }
  g_clear_error(&error);
  // The script's promise resolves to true or false. A picture that could not be taken or written
  // gives false and not a rejection, so the script can go on.
  JSCValue* answer = jsc_value_new_boolean(shot->context, written);
  webkit_script_message_reply_return_value(shot->reply, answer);
  g_object_unref(answer);
  webkit_script_message_reply_unref(shot->reply);
  g_object_unref(shot->context);
}

// A step's picture, asked for by the probe script. The name keeps to
// letters, digits and '-' whatever the script sends.
gboolean on_shot_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                         gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  // Used when the script sends something other than a string.
  std::string name = "step";
  if (jsc_value_is_string(message)) {
    char* text = jsc_value_to_string(message);
    name = text;
    g_free(text);
  }
  // Slashes and dots become '-' too, so the name cannot lead out of the folder. "../Start page" as
  // the third picture gives "03----Start-page.png". The cast is needed because isalnum is
  // undefined for negative char values.
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
  char number[16];
  // Counted when the picture is asked for, starting at 01, so the numbers follow the script's
  // order even if snapshots finish in another. They also keep two steps of the same name apart.
  std::snprintf(number, sizeof number, "%02d-", ++probe->shots);
  // The snapshot arrives after this handler has returned, so the reply and the context each need a
  // reference of their own. The name is cut to 40 characters, not counting the number.
  auto* shot = new Shot{probe->folder + "/" + number + name.substr(0, 40) + ".png",
                        webkit_script_message_reply_ref(reply),
                        JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)))};
  webkit_web_view_get_snapshot(probe->view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                               on_step_snapshot, shot);
  // TRUE tells WebKit that the message is handled; the answer itself follows later through the
  // kept reply.
  return TRUE;
}

// Receives the value the script returned, or its error, and goes on to the final snapshot in both
// cases, so a failing script still leaves a picture of the page.
void on_script_done(GObject* source, GAsyncResult* result, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value && jsc_value_is_string(value)) {
    char* text = jsc_value_to_string(value);
    probe->answer = text;
    g_free(text);
  } else {
    // Built from fixed words only, so it stays valid JSON without escaping. The engine's own
    // message, which could contain quotes, goes to standard error.
    probe->answer = std::string("{\"error\":\"") + (error ? "the probe script failed" : "no answer") + "\"}";
    if (error) std::fprintf(stderr, "korvantile: probe script: %s\n", error->message);
  }
  g_clear_error(&error);
  if (value) g_object_unref(value);
  webkit_web_view_get_snapshot(probe->view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                               on_snapshot, probe);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  // This signal also reports the earlier stages of a load, when the page's document may not be
  // complete.
  if (event != WEBKIT_LOAD_FINISHED || probe->started) return;
  probe->started = true;
  if (probe->script.empty()) {
    // The text becomes the body of an async function, which is why the scripts can use await and
    // return at their top level. The helpers come first so that until is defined before its first
    // use.
    const std::string body = std::string(probe_helpers) + probe_script;
    // The length -1 means the text ends at its null byte. The null world is the page's own, so the
    // script can reach window.__KV_IPC__.
    webkit_web_view_call_async_javascript_function(view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                   on_script_done, probe);
    return;
  }
  // The input reaches the script as an argument, never as script text.
  GVariantBuilder args;
  // Each key of this dictionary becomes a parameter name of the function, so the script reads the
  // text as input.
  g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&args, "{sv}", "input", g_variant_new_string(probe->input.c_str()));
  webkit_web_view_call_async_javascript_function(view, probe->script.c_str(), -1, g_variant_builder_end(&args),
                                                 nullptr, nullptr, nullptr, on_script_done, probe);
}

}  // namespace

// Returns the folder, or null when the probe is off. An unset or relative value turns it off
// silently; an absolute path that is not a folder is reported. The pointer belongs to the
// environment and is not to be freed.
const char* probe_folder() {
  const char* folder = std::getenv("KV_PAGE_PROBE");
  if (!folder || folder[0] != '/') return nullptr;
  struct stat st {};
  // stat follows symbolic links, so a link to a folder is accepted.
  if (::stat(folder, &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "korvantile: KV_PAGE_PROBE is not a folder; the probe stays off\n");
    return nullptr;
  }
  return folder;
}

// Copies the folder's name into the Probe, so the caller's pointer is not needed afterwards. If a
// script was asked for but cannot be used, nothing is attached and the fixed check does not run in
// its place.
void attach_probe(WebKitWebView* view, const char* folder) {
  // Lives until the process ends, like the window.
  auto* probe = new Probe{view, folder, false, {}, {}, {}};
  if (const char* script = std::getenv("KV_PAGE_PROBE_SCRIPT")) {
    // One or more absolute paths, separated by ':', joined in that order:
    // steps that several tests share live in a file of their own.
    std::string body;
    // A variable that is set but empty counts as an error, unlike an unset one, which selects the
    // fixed check.
    bool readable = script[0] != '\0';
    for (const std::string& path : split_paths(script)) {
      // A relative path is turned into empty text, so it fails the same test as an empty file.
      // Indexing an empty path is defined and gives the null character, which is refused as well.
      auto text = path[0] == '/' ? files::read_text_file(path) : kv::Result<std::string>(std::string());
      // One bad piece refuses the whole script, because later files may depend on earlier ones.
      // The newline after each file keeps a closing line comment from swallowing the start of the
      // next.
      if (!text.ok() || text->empty()) readable = false;
      else body += *text + "\n";
    }
    if (!readable) {
      std::fprintf(stderr, "korvantile: KV_PAGE_PROBE_SCRIPT is not a readable script; the probe stays off\n");
      // Deleting is possible here because no signal holds the pointer yet.
      delete probe;
      return;
    }
    probe->script = std::string(probe_helpers) + body;
    // The file reader refuses what is not UTF-8 text, as the script call needs.
    auto input = files::read_text_file(probe->folder + "/input.json");
    // A missing or unreadable input.json is not an error; the script then gets an empty object.
    probe->input = input.ok() ? std::move(*input) : std::string("{}");
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    // Connected before the handler is registered, so no message can arrive without a receiver. The
    // part after "::" must match the registered name, which probeShot also uses.
    g_signal_connect(content, "script-message-with-reply-received::kvProbeShot", G_CALLBACK(on_shot_message), probe);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "kvProbeShot", nullptr);
  }
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), probe);
}

}  // namespace gtk_shell
