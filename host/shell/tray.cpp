#include "tray.h"

#include <libayatana-appindicator/app-indicator.h>

#include <filesystem>

#include "atomic_file.h"
#include "error.h"

namespace shell {

struct Tray::Indicator {
  GObjectPtr<AppIndicator> handle;
};

// Watches the bus name of the StatusNotifierWatcher, which a tray host (a panel) owns.
struct Tray::HostWatch {
  GObjectPtr<GDBusConnection> bus;
  guint id = 0;
  ~HostWatch() {
    if (id) g_bus_unwatch_name(id);
  }
};

namespace {

struct ItemClick {
  std::function<void(const std::string&)>* on_item;
  std::string id;
};

}  // namespace

Tray::Tray(const std::string& id, std::span<const unsigned char> icon_png,
           std::function<void(const std::string&)> on_item)
    : host_watch_(std::make_unique<HostWatch>()),
      indicator_(std::make_unique<Indicator>()),
      on_item_(std::move(on_item)) {
  // Subscribing at once, before the indicator exists, means this tray hears of a new host before
  // the indicator registers its icon with it. Without a session bus there is no host to watch.
  host_watch_->bus = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (host_watch_->bus) {
    host_watch_->id = g_bus_watch_name_on_connection(
        host_watch_->bus.get(), "org.kde.StatusNotifierWatcher", G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, gpointer self) {
          static_cast<Tray*>(self)->set_has_host(true);
        },
        [](GDBusConnection*, const gchar*, gpointer self) {
          static_cast<Tray*>(self)->set_has_host(false);
        },
        this, nullptr);
  }

  // The indicator takes icons by name from a folder, so the compiled-in icon is written out, and
  // only when the folder does not hold it already.
  const std::string icon_dir = std::string(g_get_user_runtime_dir()) + "/" + id + "-icons";
  replace_file_if_changed(
      icon_dir + "/" + id + "-tray.png",
      std::string_view(reinterpret_cast<const char*>(icon_png.data()), icon_png.size()));
  indicator_->handle = adopt(app_indicator_new_with_path(id.c_str(), (id + "-tray").c_str(),
                                                         APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                                         icon_dir.c_str()));
  app_indicator_set_status(indicator_->handle.get(), APP_INDICATOR_STATUS_ACTIVE);
}

Tray::~Tray() = default;

void Tray::set_has_host(bool present) {
  if (present == has_host_) return;
  has_host_ = present;
  if (on_host_changed_) on_host_changed_(present);
}

void Tray::set_menu(const std::vector<TrayItem>& items) {
  GtkWidget* menu = gtk_menu_new();
  for (const auto& item : items) {
    GtkWidget* widget = nullptr;
    if (item.is_separator()) {
      widget = gtk_separator_menu_item_new();
    } else {
      widget = gtk_menu_item_new_with_label(item.title.c_str());
      gtk_widget_set_sensitive(widget, item.enabled);
      g_signal_connect_data(
          widget, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
            auto* click = static_cast<ItemClick*>(data);
            (*click->on_item)(click->id);
          }),
          new ItemClick{&on_item_, item.id},
          [](gpointer data, GClosure*) { delete static_cast<ItemClick*>(data); }, GConnectFlags(0));
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
  }
  gtk_widget_show_all(menu);
  // The indicator holds the menu from here on and drops the previous one.
  app_indicator_set_menu(indicator_->handle.get(), GTK_MENU(menu));
}

}  // namespace shell
