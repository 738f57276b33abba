// The baseline for the start-up benchmark: the least a WebKitGTK window can be. It opens N
// windows with one inline page each; the first page script that runs creates the file given as
// the first argument, as the app's UI does with its settings file.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char* g_marker = nullptr;

void on_message(WebKitUserContentManager*, JSCValue*, gpointer) {
  static bool done = false;
  if (done) return;
  done = true;
  if (FILE* f = std::fopen(g_marker, "w")) std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bare_window MARKER_FILE WINDOWS\n");
    return 2;
  }
  g_marker = argv[1];
  const int windows = std::atoi(argv[2]);
  gtk_init(&argc, &argv);
  for (int i = 0; i < windows; ++i) {
    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler(manager, "bench");
    g_signal_connect(manager, "script-message-received::bench", G_CALLBACK(on_message), nullptr);
    GtkWidget* view =
        GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", manager, nullptr));
    g_object_unref(manager);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view),
                              "<!doctype html><html><body><div id=root></div><script>"
                              "window.webkit.messageHandlers.bench.postMessage('first script');"
                              "</script></body></html>",
                              "about:blank");
    gtk_widget_show_all(window);
  }
  gtk_main();
}
