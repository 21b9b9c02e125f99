#pragma once
// The page probe of the window smoke tests: with KV_PAGE_PROBE naming an
// existing absolute folder, the window runs a fixed check script once the
// page has loaded (the page's engine, its first tab and one command through
// the bridge), writes the answer and a snapshot of the window into that
// folder, and quits. Without the variable nothing of this runs.
// KV_PAGE_PROBE_SCRIPT may name a script file of a test's own to run instead,
// or several separated by ':' that run as one (the body of an async function of `input`, the text of input.json in the
// probe folder, answering a string; it may call until(test, ms), which waits
// for test() to answer something true); the page itself cannot reach either.
#include <webkit2/webkit2.h>

namespace gtk_shell {

// The folder named by KV_PAGE_PROBE, or empty when probing is off.
const char* probe_folder();

// Starts the probe on the first finished load of `view`.
void attach_probe(WebKitWebView* view, const char* folder);

}  // namespace gtk_shell
