/*
 * Builds the tray menu, hands its GtkMenu to an AppIndicator and keeps the indicator reference
 * until destruction. The two callbacks are moved into the items' activate handlers. show_notice
 * prepends a disabled item once; later calls only relabel it.
 */
#include "server/ui/TrayIcon.h"

#include <libayatana-appindicator/app-indicator.h>

namespace server {

TrayIcon::TrayIcon(const std::string& icon_folder, std::function<void()> on_settings, std::function<void()> on_quit) {
    settings_.signal_activate().connect([action = std::move(on_settings)] { action(); });
    quit_.signal_activate().connect([action = std::move(on_quit)] { action(); });
    menu_.append(settings_);
    menu_.append(separator_);
    menu_.append(quit_);
    menu_.show_all();

    // The icon theme path is set only when a folder is given; otherwise the icon theme supplies
    // "vantord".
    indicator_ = app_indicator_new("vantord", "vantord", APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    if (!icon_folder.empty()) app_indicator_set_icon_theme_path(indicator_, icon_folder.c_str());
    app_indicator_set_icon_full(indicator_, "vantord", kTitle);
    app_indicator_set_title(indicator_, kTitle);
    app_indicator_set_menu(indicator_, menu_.gobj());
    app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
}

void TrayIcon::show_notice(const std::string& text) {
    notice_.set_label(text);
    // set_label makes the item's child a Gtk::Label, wrapped here at 40 characters.
    if (auto* label = dynamic_cast<Gtk::Label*>(notice_.get_child())) {
        label->set_line_wrap(true);
        label->set_max_width_chars(40);
    }
    if (notice_shown_) return;
    notice_shown_ = true;
    notice_.set_sensitive(false);
    menu_.prepend(notice_separator_);
    menu_.prepend(notice_);
    menu_.show_all();
    // The title changes only on the first notice; later texts update the item alone.
    app_indicator_set_title(indicator_, (std::string(kTitle) + " — " + text).c_str());
}

TrayIcon::~TrayIcon() {
    // Set to passive before the reference is dropped, so the host hides the icon.
    app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_PASSIVE);
    g_object_unref(indicator_);
}

}  // namespace server
