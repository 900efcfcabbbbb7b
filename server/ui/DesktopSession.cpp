/*
 * Runs Vantord's desktop side. Static helpers connect GTK to the display, show a start-up failure
 * box and find the icon folder; the session object then runs a GLib main loop. While the loop
 * runs, a session-bus watch creates the TrayIcon once a tray host is present. Refusals reported by
 * the core on handler threads reach the GTK thread through the `refused_` dispatcher, which
 * records them and puts the protected-mode notice in the tray, including a tray created later.
 * `run` lets SIGTERM and SIGINT in only while the loop runs, and turns them into a quit of the
 * loop.
 */
#include "server/ui/DesktopSession.h"

// clang-format off
// Before Xlib, whose macros (None) would break the memo headers it brings.
#include "server/ServerCore.h"
// clang-format on

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <filesystem>

#include "server/ui/SettingsDialog.h"
#include "server/ui/TrayIcon.h"

namespace server {

namespace {

// Returns G_SOURCE_CONTINUE so the source stays alive until `run` removes it with g_source_remove.
gboolean quit_on_signal(gpointer data) {
    static_cast<DesktopSession*>(data)->quit();
    return G_SOURCE_CONTINUE;
}

// XSetIOErrorHandler takes a plain function pointer with no user data, so the action lives in this
// function-local static; it stays empty until on_display_lost fills it.
std::function<void()>& display_lost_action() {
    static std::function<void()> action;
    return action;
}

// Xlib ends the process itself if this handler returns, so _exit ends it here instead, without
// atexit handlers or static destructors.
int display_lost(Display*) {
    try {
        if (display_lost_action()) display_lost_action()();
    } catch (...) {
        // Nothing may unwind into Xlib; the process ends either way.
    }
    _exit(0);
}

// `how` is SIG_BLOCK or SIG_UNBLOCK; pthread_sigmask changes only the calling thread's mask.
void set_stop_signals(int how) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(how, &signals, nullptr);
}

}  // namespace

// The C numeric locale is restored before the early return, so it holds even when there is no
// display.
bool DesktopSession::open_display() {
    bool opened = gtk_init_check(nullptr, nullptr);
    // GTK takes the user's locale for its own texts (the folder chooser); numbers in the
    // server's files keep the C form.
    std::setlocale(LC_NUMERIC, "C");
    if (!opened) return false;
    // gtk_init_check bypasses Gtk::Main, so gtkmm's wrapper types are registered here.
    Gtk::Main::init_gtkmm_internals();
    return true;
}

void DesktopSession::show_start_failure(const std::string& text, const std::string& detail) {
    Gtk::MessageDialog box(text, false, Gtk::MESSAGE_ERROR, Gtk::BUTTONS_OK, true);
    box.set_title("Vantord");
    box.set_secondary_text(detail);
    box.set_position(Gtk::WIN_POS_CENTER);
    box.run();  // before the main loop: nothing else is waiting on it
}

// For a program at /usr/bin/vantord this looks in /usr/share/icons/hicolor/scalable/apps. The
// error_code overloads never throw; any error falls through to the next choice.
std::string DesktopSession::icon_folder() {
    std::error_code ec;
    auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        auto installed = program.parent_path().parent_path() / "share/icons/hicolor/scalable/apps";
        if (std::filesystem::exists(installed / "vantord.svg", ec)) return installed.string();
    }
#ifdef VANTORD_SOURCE_ICON_FOLDER
    if (std::filesystem::exists(std::filesystem::path(VANTORD_SOURCE_ICON_FOLDER) / "vantord.svg", ec))
        return VANTORD_SOURCE_ICON_FOLDER;
#endif
    return {};
}

const char* DesktopSession::protected_mode_notice() {
    return "保護モード: 他のコンピューターからの接続を断りました。"
           "受け付けるには、アカウントを作るか、vantord.xml の protected_mode を off "
           "にして起動し直してください。";
}

// `refused_` is connected before the listener is set, so a refusal reported during
// set_refusal_listener already finds the slot.
DesktopSession::DesktopSession(ServerCore& core)
    : core_(core), icon_folder_(icon_folder()), form_(core), loop_(Glib::MainLoop::create()) {
    refused_.connect([this] { show_refusal(); });
    // Called on a handler thread (or here, when it happened before the desktop came up).
    core_.set_refusal_listener([this] { refused_.emit(); });
    if (!icon_folder_.empty()) Gtk::IconTheme::get_default()->append_search_path(icon_folder_);
    Gtk::Window::set_default_icon_name("vantord");
    // The appeared or vanished callback runs once from the main loop with the initial state, and
    // again on each change; `this` is the user data, so the destructor must unwatch.
    watch_ = g_bus_watch_name(
        G_BUS_TYPE_SESSION, kTrayHostName, G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, gpointer self) {
            static_cast<DesktopSession*>(self)->on_tray_host(true);
        },
        [](GDBusConnection*, const gchar*, gpointer self) { static_cast<DesktopSession*>(self)->on_tray_host(false); },
        this, nullptr);
}

// The listener is cleared first so no handler thread emits into a dispatcher being destroyed; the
// unwatch stops bus callbacks into a freed object.
DesktopSession::~DesktopSession() {
    core_.set_refusal_listener(nullptr);
    g_bus_unwatch_name(watch_);
    tray_.reset();
    dialog_.reset();
}

// A tray that fails to build is logged and the session keeps serving; an earlier refusal is shown
// at once on a new tray.
void DesktopSession::on_tray_host(bool present) {
    if (present) {
        if (!tray_) {
            try {
                tray_ = std::make_unique<TrayIcon>(icon_folder_, [this] { open_settings(); }, [this] { quit(); });
                if (refusal_seen_) tray_->show_notice(protected_mode_notice());
            } catch (const std::exception& e) {
                std::fprintf(stderr, "vantord: cannot show the tray icon: %s\n", e.what());
            }
        }
        return;
    }
    // A host that goes away later is followed by the indicator itself.
    if (!tray_ && !told_) {
        told_ = true;
        std::fprintf(stderr, "vantord: no tray host (%s) on the session bus; running without a tray icon\n",
                     kTrayHostName);
    }
}

// Runs on the GTK thread via the dispatcher; `refusal_seen_` lets on_tray_host show the notice on
// a tray made later.
void DesktopSession::show_refusal() {
    refusal_seen_ = true;
    if (tray_) tray_->show_notice(protected_mode_notice());
}

// The GLib sources are added before unblocking, so a pending signal reaches them. Signals are
// blocked again before the sources go, so one arriving in between stays pending.
void DesktopSession::run() {
    guint term = g_unix_signal_add(SIGTERM, quit_on_signal, this);
    guint interrupt = g_unix_signal_add(SIGINT, quit_on_signal, this);
    set_stop_signals(SIG_UNBLOCK);
    loop_->run();
    set_stop_signals(SIG_BLOCK);
    g_source_remove(term);
    g_source_remove(interrupt);
}

void DesktopSession::quit() { loop_->quit(); }

// Installs nothing when there is no X11 display, such as under Wayland; `action` is then dropped.
void DesktopSession::on_display_lost(std::function<void()> action) {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return;
    display_lost_action() = std::move(action);
    XSetIOErrorHandler(display_lost);
}

// The dialog is built on first use and then reused; `open` refills its fields only while it is
// hidden.
void DesktopSession::open_settings() {
    if (!dialog_) dialog_ = std::make_unique<SettingsDialog>(form_);
    dialog_->open();
}

}  // namespace server
