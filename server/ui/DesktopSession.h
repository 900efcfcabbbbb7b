#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <string>

#include "server/app/SettingsForm.h"

namespace server {

class ServerCore;
class SettingsDialog;
class TrayIcon;

// Vantord's face on a graphical desktop: the tray icon while a tray host (a
// StatusNotifierWatcher) is on the session bus, and the settings dialog. Without a tray
// host it keeps serving, says so once on standard error and shows the icon as soon as a
// host appears (a panel that starts after Vantord at login). GTK thread only; the core
// outlives the session.
class DesktopSession {
public:
    static constexpr const char* kTrayHostName = "org.kde.StatusNotifierWatcher";

    // Connects GTK to the display; false when there is none. Call once, before any other
    // GTK use. Takes the user's locale except for numbers, which stay in the C form.
    static bool open_display();

    // Tells a desktop user why Vantord cannot start (a message box, waited for); started
    // from the desktop menu there is no terminal to read standard error. Needs open_display.
    static void show_start_failure(const std::string& text, const std::string& detail);

    // The folder of vantord.svg: the installed icon next to the program, else the source
    // tree's when run from the build folder; empty when neither exists.
    static std::string icon_folder();

    explicit DesktopSession(ServerCore& core);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Runs the main loop until SIGTERM, SIGINT or "終了". The caller has SIGTERM and SIGINT
    // blocked in every thread; they are unblocked in this thread while the loop runs and
    // blocked again before `run` returns, so a second signal cannot cut the shut-down short.
    void run();
    void quit();

    // What to do when the X display goes away (the session ended before a SIGTERM came):
    // GTK would end the process at once, so `action` runs instead, on this thread inside
    // the failed X call, and the process then ends with status 0. `action` must not return
    // to GTK; it may take locks and write files.
    void on_display_lost(std::function<void()> action);

    void open_settings();
    // The tray's line about protected mode, once it refused a client (and a tray shows it).
    static const char* protected_mode_notice();
    SettingsDialog* settings_dialog() { return dialog_.get(); }
    bool tray_shown() const { return tray_ != nullptr; }

private:
    void on_tray_host(bool present);
    void show_refusal();

    ServerCore& core_;
    std::string icon_folder_;
    SettingsForm form_;
    std::unique_ptr<SettingsDialog> dialog_;
    std::unique_ptr<TrayIcon> tray_;
    Glib::RefPtr<Glib::MainLoop> loop_;
    guint watch_ = 0;
    bool told_ = false;
    // Protected mode refused a client: a handler thread says so through the dispatcher.
    Glib::Dispatcher refused_;
    bool refusal_seen_ = false;
};

}  // namespace server
