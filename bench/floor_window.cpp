// The yardstick for the desktop host's idle cost: the web engine's own floor. One undecorated RGBA
// window of the notch's size at the top centre, one WebKitGTK view showing a static black pill, and
// nothing else. It prints the wall-clock millisecond of each start-up phase on stdout, the last one
// posted by the page from its first painted frame, so scripts/bench-desktop.sh can set it beside Zivo.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <ctime>

namespace {

constexpr int kWidth = 780;  // the notch window's logical size
constexpr int kHeight = 300;

// The resting pill's size and shape, drawn once; the second animation frame runs after the first
// one was painted, so the time it posts is the first painted pill.
constexpr const char* kPage = R"(<!doctype html>
<html><head><meta charset="utf-8"><style>
html, body { margin: 0; background: transparent; overflow: hidden; }
.pill { position: absolute; top: 0; left: 50%; width: 190px; height: 32px; margin-left: -95px;
        background: #000; border-radius: 0 0 14px 14px; }
</style></head><body><div class="pill"></div><script>
requestAnimationFrame(() => requestAnimationFrame(() =>
  window.webkit.messageHandlers.floor.postMessage(String(performance.timeOrigin + performance.now()))));
</script></body></html>)";

long long now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void phase(const char* name, long long ms) {
  std::printf("phase %s %lld\n", name, ms);
  std::fflush(stdout);
}

void on_first_frame(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  gchar* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  phase("first-frame", static_cast<long long>(g_ascii_strtod(text, nullptr)));
  g_free(text);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_FINISHED) phase("page-loaded", now_ms());
}

}  // namespace

int main(int argc, char** argv) {
  phase("main", now_ms());
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "floor: cannot open the display\n");
    return 1;
  }
  phase("gtk", now_ms());

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Floor");
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window))) gtk_widget_set_visual(window, rgba);
  gtk_widget_set_app_paintable(window, TRUE);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
  gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DOCK);
  gtk_window_set_accept_focus(GTK_WINDOW(window), FALSE);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  GdkRectangle area{0, 0, 1920, 1080};
  if (GdkMonitor* monitor = gdk_display_get_primary_monitor(gdk_display_get_default())) {
    gdk_monitor_get_geometry(monitor, &area);
  }
  gtk_window_move(GTK_WINDOW(window), area.x + (area.width - kWidth) / 2, area.y);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "floor");
  g_signal_connect(content, "script-message-received::floor", G_CALLBACK(on_first_frame), nullptr);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  const GdkRGBA clear{0, 0, 0, 0};
  webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &clear);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  gtk_widget_set_size_request(view, kWidth, kHeight);
  gtk_container_add(GTK_CONTAINER(window), view);
  phase("view", now_ms());

  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
