// Vantord's desktop face: the tray menu, and the real program with a (stand-in) tray host,
// on a display without one, and without any display. The real program gets an X display
// and a session bus of each test's own, so tests running side by side do not meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>

#include "FakeTrayHost.h"
#include "GtkTestSupport.h"
#include "PrivateDisplay.h"
#include "PrivateSessionBus.h"
#include "VantordProcess.h"
#include "server/ui/TrayIcon.h"
#include "share/client/ShareClient.h"
#include "support/TempDir.h"

using testing_support::FakeTrayHost;
using testing_support::PrivateDisplay;
using testing_support::PrivateSessionBus;
using testing_support::TempDir;
using testing_support::VantordLaunch;
using testing_support::VantordProcess;

namespace {

TEST(TrayIconTest, MenuOffersSettingsAndQuit) {
    if (!testing_support::gtk_available()) GTEST_SKIP() << "no display";
    int settings = 0;
    int quits = 0;
    server::TrayIcon tray(server::DesktopSession::icon_folder(), [&] { ++settings; }, [&] { ++quits; });
    std::vector<Gtk::Widget*> items = tray.menu().get_children();
    ASSERT_EQ(items.size(), 3u);
    auto* first = dynamic_cast<Gtk::MenuItem*>(items[0]);
    auto* last = dynamic_cast<Gtk::MenuItem*>(items[2]);
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->get_label(), "Vantordの設定");
    EXPECT_NE(dynamic_cast<Gtk::SeparatorMenuItem*>(items[1]), nullptr);
    EXPECT_EQ(last->get_label(), "終了");
    first->activate();
    EXPECT_EQ(settings, 1);
    EXPECT_EQ(quits, 0);
    last->activate();
    EXPECT_EQ(quits, 1);
}

TEST(TrayIconTest, ANoticeGoesAboveTheItemsOnce) {
    if (!testing_support::gtk_available()) GTEST_SKIP() << "no display";
    server::TrayIcon tray(
        server::DesktopSession::icon_folder(), [] {}, [] {});
    tray.show_notice("first");
    tray.show_notice(server::DesktopSession::protected_mode_notice());
    std::vector<Gtk::Widget*> items = tray.menu().get_children();
    ASSERT_EQ(items.size(), 5u) << "the notice and a separator, once";
    auto* notice = dynamic_cast<Gtk::MenuItem*>(items[0]);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->get_label(), server::DesktopSession::protected_mode_notice());
    EXPECT_FALSE(notice->get_sensitive());
    EXPECT_NE(dynamic_cast<Gtk::SeparatorMenuItem*>(items[1]), nullptr);
    EXPECT_EQ(dynamic_cast<Gtk::MenuItem*>(items[2])->get_label(), "Vantordの設定");
}

TEST(TrayIconTest, TheIconIsFound) {
    std::string folder = server::DesktopSession::icon_folder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::exists(folder + "/vantord.svg"));
}

// A desktop of the test's own: an X display and a session bus nothing else uses.
struct OwnDesktop {
    PrivateDisplay display;
    PrivateSessionBus bus;
    bool ready() const { return !display.name().empty() && !bus.address().empty(); }
};

// vantord with its tray on `desktop` (on its bus but with no display at all when
// `with_display` is false), its standard error into `err`.
VantordLaunch on_desktop(const OwnDesktop& desktop, const std::string& err, bool with_display = true) {
    VantordLaunch launch{true, err, {"WAYLAND_DISPLAY"},
                         {{"DBUS_SESSION_BUS_ADDRESS", desktop.bus.address()}, {"NO_AT_BRIDGE", "1"}}};
    if (with_display)
        launch.set_env.emplace_back("DISPLAY", desktop.display.name());
    else
        launch.unset_env.push_back("DISPLAY");
    return launch;
}

// Waits (bounded) until the file holds `text`; answers the file's content.
std::string wait_for_text(const std::string& path, const std::string& text, double seconds = 10.0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::string content;
    while (std::chrono::steady_clock::now() < end) {
        content = testing_support::read_file_bytes(path);
        if (content.find(text) != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return content;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(VantordDesktopTest, ServesWithoutATrayAndEndsOnSignals) {
    struct Case {
        const char* what;
        bool display;
        int signal;
        const char* notice;
    };
    const Case cases[] = {
        {"display, no tray host, SIGTERM", true, SIGTERM, "no tray host"},
        {"display, no tray host, SIGINT", true, SIGINT, "no tray host"},
        {"no display", false, SIGTERM, "no display"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnDesktop desktop;
        if (!desktop.ready()) GTEST_SKIP() << "no Xvfb or dbus-daemon";
        TempDir data;
        std::string err = data.file("stderr.txt");
        VantordProcess vantord(VANTORD_BINARY, data.path(), {}, on_desktop(desktop, err, c.display));
        ASSERT_TRUE(vantord.running()) << vantord.first_line();

        std::string said = wait_for_text(err, "running without a tray icon");
        EXPECT_EQ(occurrences(said, "running without a tray icon"), 1u) << said;
        EXPECT_NE(said.find(c.notice), std::string::npos) << said;

        share::ShareClient client("127.0.0.1", vantord.port());
        EXPECT_TRUE(client.delete_package("http://example.com/"));
        std::vector<share::InstantMessage> messages;
        client.poll("tester", messages);  // the server now knows the user

        // The orderly end saved the settings and the user it met.
        EXPECT_EQ(vantord.stop(c.signal), 0);
        EXPECT_TRUE(std::filesystem::exists(data.file("vantord.xml")));
        EXPECT_NE(testing_support::read_file_bytes(data.file("user.xml")).find("tester"), std::string::npos);
    }
}

TEST(VantordDesktopTest, TrayIconAppearsAndItsQuitEndsInOrder) {
    OwnDesktop desktop;
    if (!desktop.ready()) GTEST_SKIP() << "no Xvfb or dbus-daemon";
    FakeTrayHost host(desktop.bus.address());
    ASSERT_TRUE(FakeTrayHost::iterate_until([&] { return host.owned(); }));

    TempDir data;
    std::string err = data.file("stderr.txt");
    VantordProcess vantord(VANTORD_BINARY, data.path(), {}, on_desktop(desktop, err));
    ASSERT_TRUE(vantord.running()) << vantord.first_line();
    ASSERT_TRUE(FakeTrayHost::iterate_until([&] { return host.item_registered(); }));

    EXPECT_EQ(host.item_property("Title"), "Vantord");
    EXPECT_EQ(host.item_property("IconName"), "vantord");
    auto entries = host.menu_entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].second, "Vantordの設定");
    EXPECT_EQ(entries[1].second, "-");
    EXPECT_EQ(entries[2].second, "終了");

    share::ShareClient client("127.0.0.1", vantord.port());
    std::vector<share::InstantMessage> messages;
    client.poll("tester", messages);

    host.click(entries[2].first);
    std::optional<int> status;
    FakeTrayHost::iterate_until([&] { return (status = vantord.wait_exit(0.01)).has_value(); });
    ASSERT_TRUE(status.has_value()) << "still running after 終了";
    EXPECT_EQ(*status, 0);
    EXPECT_NE(testing_support::read_file_bytes(data.file("user.xml")).find("tester"), std::string::npos);
    EXPECT_EQ(testing_support::read_file_bytes(err).find("without a tray icon"), std::string::npos);
}

TEST(VantordDesktopTest, ATrayHostThatComesLaterGetsTheIcon) {
    OwnDesktop desktop;
    if (!desktop.ready()) GTEST_SKIP() << "no Xvfb or dbus-daemon";
    TempDir data;
    std::string err = data.file("stderr.txt");
    VantordProcess vantord(VANTORD_BINARY, data.path(), {}, on_desktop(desktop, err));
    ASSERT_TRUE(vantord.running()) << vantord.first_line();
    std::string said = wait_for_text(err, "running without a tray icon");
    ASSERT_NE(said.find("no tray host"), std::string::npos) << said;

    FakeTrayHost host(desktop.bus.address());  // the panel starts after Vantord, as at login
    // A limit, not a wait: on a loaded machine the icon's library takes a while to notice.
    ASSERT_TRUE(FakeTrayHost::iterate_until([&] { return host.item_registered(); }, 30.0));
    EXPECT_EQ(host.item_property("Title"), "Vantord");
    EXPECT_EQ(vantord.stop(SIGTERM), 0);  // signals still end it with the icon shown
    EXPECT_TRUE(std::filesystem::exists(data.file("vantord.xml")));
}

// Output of a shell command (xdotool), bounded in time.
std::string shell(const std::string& command) {
    std::string output;
    FILE* pipe = popen(("timeout 10 " + command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    pclose(pipe);
    return output;
}

// Visible windows titled "Vantord設定" on `display` (the dialog, and its message box).
std::string settings_windows(const std::string& display) {
    return shell("env DISPLAY=" + display + " xdotool search --onlyvisible --name 'Vantord設定'");
}

int count_lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST(VantordDesktopTest, Port80TypedIntoTheRealDialogKeepsItOpen) {
    if (shell("which xdotool").empty()) GTEST_SKIP() << "no xdotool";
    OwnDesktop desktop;
    if (!desktop.ready()) GTEST_SKIP() << "no Xvfb or dbus-daemon";
    const std::string& display = desktop.display.name();
    FakeTrayHost host(desktop.bus.address());
    ASSERT_TRUE(FakeTrayHost::iterate_until([&] { return host.owned(); }));
    TempDir data;
    VantordProcess vantord(VANTORD_BINARY, data.path(), {}, on_desktop(desktop, data.file("stderr.txt")));
    ASSERT_TRUE(vantord.running()) << vantord.first_line();
    ASSERT_TRUE(FakeTrayHost::iterate_until([&] { return host.item_registered(); }));
    auto entries = host.menu_entries();
    ASSERT_EQ(entries.size(), 3u);

    host.click(entries[0].first);  // "Vantordの設定"
    std::string dialog;
    ASSERT_TRUE(FakeTrayHost::iterate_until([&] { return count_lines(dialog = settings_windows(display)) == 1; }));
    dialog.erase(dialog.find('\n'));
    // The port field has the focus with its text selected: typing replaces it.
    // Real key presses (XTEST) into the focused window: GTK ignores sent events.
    shell("env DISPLAY=" + display + " xdotool windowfocus --sync " + dialog);
    shell("env DISPLAY=" + display + " xdotool type --delay 20 80");
    shell("env DISPLAY=" + display + " xdotool key Return");
    EXPECT_TRUE(FakeTrayHost::iterate_until([&] { return count_lines(settings_windows(display)) == 2; }))
        << "no message box over the dialog";

    // The dialog and its message stay open; SIGTERM still ends Vantord, with the old port.
    EXPECT_EQ(vantord.stop(SIGTERM), 0);
    std::string file = testing_support::read_file_bytes(data.file("vantord.xml"));
    EXPECT_NE(file.find("<port value=\"18707\"/>"), std::string::npos) << file;
}

}  // namespace
