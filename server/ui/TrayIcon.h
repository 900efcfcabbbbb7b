#pragma once

#include <gtkmm.h>

#include <functional>
#include <string>

typedef struct _AppIndicator AppIndicator;

namespace server {

// Vantord's icon in the panel's tray (a StatusNotifierItem through AppIndicator): titled
// "Vantord", its menu "Vantordの設定", a separator, "終了"; above them a notice when there
// is one. The actions run on the GTK
// thread. Create only after a tray host has appeared on the session bus; the indicator
// follows the host if it restarts. GTK thread only.
class TrayIcon {
public:
    static constexpr const char* kTitle = "Vantord";
    static constexpr const char* kSettingsItem = "Vantordの設定";
    static constexpr const char* kQuitItem = "終了";

    // `icon_folder` holds vantord.svg and vantord.png (may be empty: the icon theme's).
    TrayIcon(const std::string& icon_folder, std::function<void()> on_settings, std::function<void()> on_quit);
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    Gtk::Menu& menu() { return menu_; }

    // Puts a line of news above the menu's items (not clickable), once; a later call
    // replaces its text. The title says that there is news.
    void show_notice(const std::string& text);

private:
    Gtk::Menu menu_;
    Gtk::MenuItem notice_;
    Gtk::SeparatorMenuItem notice_separator_;
    bool notice_shown_ = false;
    Gtk::MenuItem settings_{kSettingsItem};
    Gtk::SeparatorMenuItem separator_;
    Gtk::MenuItem quit_{kQuitItem};
    AppIndicator* indicator_ = nullptr;  // owned reference
};

}  // namespace server
