// The floor of the launch figure: a bare WebKitGTK window of the
// application's size that loads one small page from a custom scheme (as the
// application loads its own) and prints, as epoch milliseconds, the frame
// after that page has loaded: "KV-BARE <ms>". Nothing else: no settings, no
// bridge, no script bundle.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* page =
    "<!doctype html><html class=\"dark\" lang=\"en\"><head><meta charset=\"UTF-8\"><title>Korvantile</title></head>"
    "<body style=\"margin:0;background:#1e1f22;color:#e6e6e6;font:14px sans-serif\">"
    "<div style=\"display:grid;place-items:center;height:100vh\">Korvantile</div></body></html>";

void serve(WebKitURISchemeRequest* request, gpointer) {
  GInputStream* stream = g_memory_input_stream_new_from_data(page, static_cast<gssize>(std::strlen(page)), nullptr);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(std::strlen(page)), "text/html");
  g_object_unref(stream);
}

void on_answer(GObject* source, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value && jsc_value_is_number(value)) std::printf("KV-BARE %.0f\n", jsc_value_to_double(value));
  else std::printf("KV-BARE failed: %s\n", error ? error->message : "no answer");
  std::fflush(stdout);
  g_clear_error(&error);
  if (value) g_object_unref(value);
  gtk_main_quit();
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  // The time of the next frame: the page is then on the screen.
  constexpr const char* script =
      "await new Promise((r) => requestAnimationFrame(r));"
      "return performance.timeOrigin + performance.now();";
  webkit_web_view_call_async_javascript_function(view, script, -1, nullptr, nullptr, nullptr, nullptr, on_answer,
                                                 nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "bare", serve, nullptr, nullptr);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
  g_object_unref(context);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 832);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  webkit_web_view_load_uri(view, "bare://localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
