// Drives the real program on the test's display and session bus (CI runs the tests under
// xvfb-run and dbus-run-session). Pages are files the tests write; nothing leaves the machine.
// A page has loaded when the window caption carries its title (the page sets it then).
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DesktopProbe.h"
#include "PelkoProcess.h"
#include "browser/history/HistoryFile.h"
#include "browser/settings/KeyFileStore.h"
#include "browser/settings/SettingsFile.h"
#include "foundation/image/ImageIO.h"
#include "foundation/image/PngCodec.h"
#include "foundation/image/RasterImage.h"
#include "foundation/stream/FileStream.h"
#include "memo/MemoFile.h"
#include "memo/StampObject.h"
#include "support/TempDir.h"

using namespace std::chrono_literals;
using gui_testing::PelkoProcess;

namespace {

constexpr auto kStartLimit = 60s;  // a cold engine start on a loaded machine
constexpr auto kExitLimit = 30s;
constexpr auto kPaintLimit = 20s;

struct Page {
    std::string path;
    std::string address;
};

class PelkoGui : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gui_testing::display_available()) GTEST_SKIP() << "no display";
        if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) GTEST_SKIP() << "no session bus";
    }

    // A page filled with one colour, so a screenshot shows whether it is on screen; it takes
    // its title when its load has finished.
    Page write_page(const std::string& name, const std::string& title, const std::string& colour) {
        Page page{dir.file(name), "file://" + dir.file(name)};
        testing_support::write_file_bytes(
            page.path, gui_testing::page_titled_when_loaded(title, "<p>" + title + "</p>",
                                                            "margin:0;background:" + colour));
        return page;
    }

    std::unique_ptr<PelkoProcess> start(const std::vector<std::string>& arguments,
                                        const std::string& log_name) {
        auto process = std::make_unique<PelkoProcess>(PELKO_BINARY, arguments, data_dir(), dir.file(log_name),
                                                      dir.path());
        EXPECT_TRUE(process->started());
        return process;
    }

    // Ends the process as the desktop would at logout (or Ctrl+C would), and expects a clean
    // exit.
    void end(PelkoProcess& process, int signal_number = SIGTERM) {
        process.signal(signal_number);
        EXPECT_EQ(process.wait_for_exit(kExitLimit), 0) << process.log();
    }

    std::string data_dir() const { return dir.path() + "/data"; }

    pelko::PasswordProtector protector() const {
        return pelko::PasswordProtector(std::make_unique<pelko::KeyFileStore>(dir.file("key.bin")));
    }

    pelko::AppSettings saved_settings() {
        pelko::AppSettings settings;
        auto keys = protector();
        EXPECT_TRUE(pelko::LoadSettings(data_dir() + "/" + pelko::kSettingsFileName, settings, keys));
        return settings;
    }

    static std::vector<std::string> addresses_of(const std::vector<pelko::TabSession>& tabs) {
        std::vector<std::string> addresses;
        for (const auto& tab : tabs) addresses.push_back(tab.address);
        return addresses;
    }

    // Pixels of the whole screen within a small distance of the colour.
    int screen_pixels_near(int red, int green, int blue) {
        const std::string shot = dir.file("screen.png");
        const std::string command = "import -window root png:" + shot + " 2>/dev/null";
        if (std::system(command.c_str()) != 0) return -1;
        tarn::RasterImage image;
        tarn::PngCodec codec(image, false);
        tarn::FileStream in(shot, tarn::Read | tarn::Binary);
        tarn::read_image(in, codec);
        int count = 0;
        for (std::int32_t y = 0; y < image.height(); ++y) {
            for (std::int32_t x = 0; x < image.width(); ++x) {
                const std::uint8_t* p = image.pixel(x, y);
                count += std::abs(p[2] - red) < 8 && std::abs(p[1] - green) < 8 && std::abs(p[0] - blue) < 8;
            }
        }
        return count;
    }

    testing_support::TempDir dir;
};

TEST_F(PelkoGui, ShowsALocalPageAndEmptiesTheTempFolderAtExit) {
    Page page = write_page("green.html", "Green", "#00c850");
    std::filesystem::create_directories(data_dir() + "/TEMP/kept");
    testing_support::write_file_bytes(data_dir() + "/TEMP/left-over.png", "x");
    testing_support::write_file_bytes(data_dir() + "/TEMP/kept/inner", "y");
    auto pelko = start({page.path}, "pelko.log");
    ASSERT_TRUE(pelko->wait_for_window("Green - Pelko", kStartLimit)) << pelko->log();

    // The engine paints shortly after the title shows; the default window is 950 x 750.
    int green = 0;
    EXPECT_TRUE(gui_testing::poll_until(
        [&] { return (green = screen_pixels_near(0x00, 0xc8, 0x50)) >= 200'000; }, kPaintLimit))
        << green << " green pixels";
    end(*pelko, SIGINT);
    EXPECT_FALSE(std::filesystem::exists(data_dir() + "/TEMP/left-over.png"));
    EXPECT_TRUE(std::filesystem::exists(data_dir() + "/TEMP/kept/inner"));
}

TEST_F(PelkoGui, TheFirstStartOpensTheStartPageNamingTheServerItSharesWith) {
    auto pelko = start({"--server", "127.0.0.1", "--port", "9"}, "pelko.log");
    ASSERT_TRUE(pelko->wait_for_window("Pelko へようこそ - Pelko", kStartLimit)) << pelko->log();
    EXPECT_NE(testing_support::read_file_bytes(data_dir() + "/start.html").find("127.0.0.1:9"), std::string::npos);
    end(*pelko);
}

TEST_F(PelkoGui, SecondStartHandsItsAddressToTheFirstAndExitSavesBothTabs) {
    Page first = write_page("first.html", "First", "#c83200");
    Page second = write_page("second.html", "Second", "#0032c8");
    auto pelko = start({first.path}, "pelko.log");
    ASSERT_TRUE(pelko->wait_for_window("First - Pelko", kStartLimit)) << pelko->log();

    // A relative name: the running instance works in another folder.
    auto forward = start({"--server", "127.0.0.1", "--port", "9", "second.html"}, "second.log");
    EXPECT_EQ(forward->wait_for_exit(kExitLimit), 0) << forward->log();
    ASSERT_TRUE(pelko->wait_for_window("Second - Pelko", kStartLimit)) << pelko->log();

    // Without an argument a second start only raises the window: no tab is added.
    auto raise = start({}, "raise.log");
    EXPECT_EQ(raise->wait_for_exit(kExitLimit), 0) << raise->log();

    end(*pelko);
    // Saved in the order the tabs were last in front, the front one first.
    EXPECT_EQ(addresses_of(saved_settings().open_tabs),
              (std::vector<std::string>{second.address, first.address}));
}

TEST_F(PelkoGui, OpenLastRestoresTheSavedTabsAsTheyWereAtEveryRestart) {
    Page first = write_page("a.html", "A", "#808000");
    Page second = write_page("b.html", "B", "#008080");
    Page third = write_page("c.html", "C", "#800000");
    Page earlier = write_page("earlier.html", "Earlier", "#800080");
    pelko::AppSettings settings;
    settings.open_last = true;
    settings.open_tabs = {
        {first.address, true, 30, {{earlier.address, "Earlier"}}},
        {second.address, false, 0, {}},
        {third.address, false, 15, {}},
    };
    auto keys = protector();
    ASSERT_TRUE(std::filesystem::create_directories(data_dir()));
    ASSERT_TRUE(pelko::SaveSettings(data_dir() + "/" + pelko::kSettingsFileName, settings, keys));

    // Saved front first; each restart must leave the list as it found it, not turned round.
    // The restore opens the front tab last.
    for (const char* run : {"first.log", "second.log"}) {
        auto pelko = start({}, run);
        ASSERT_TRUE(pelko->wait_for_window("A - Pelko", kStartLimit)) << pelko->log();
        end(*pelko);

        const std::vector<pelko::TabSession> saved = saved_settings().open_tabs;
        ASSERT_EQ(addresses_of(saved), addresses_of(settings.open_tabs)) << run;
        for (std::size_t i = 0; i < saved.size(); ++i) {
            EXPECT_EQ(saved[i].navigation_lock, settings.open_tabs[i].navigation_lock) << run << " " << i;
            EXPECT_EQ(saved[i].reload_seconds, settings.open_tabs[i].reload_seconds) << run << " " << i;
        }
        EXPECT_EQ(saved[0].travel_log, settings.open_tabs[0].travel_log) << run;
        EXPECT_TRUE(saved[1].travel_log.empty()) << run;
    }
}

TEST_F(PelkoGui, ACloseDuringTheRestoreKeepsTheTabsNotReopenedYet) {
    // Tabs reopen 100 ms apart, whether their pages have loaded or not: sixty take six
    // seconds, and the close comes as soon as the first one is in the window (its caption
    // names its page). Fewer were all reopened before a slow machine saw the window.
    constexpr std::size_t kTabs = 60;
    pelko::AppSettings settings;
    for (std::size_t i = 0; i < kTabs; ++i) {
        Page page = write_page("tab" + std::to_string(i) + ".html", "Tab " + std::to_string(i), "#ffffff");
        settings.open_tabs.push_back({page.address, i % 2 == 0, static_cast<std::int32_t>(15 * i), {}});
    }
    auto keys = protector();
    ASSERT_TRUE(std::filesystem::create_directories(data_dir()));
    ASSERT_TRUE(pelko::SaveSettings(data_dir() + "/" + pelko::kSettingsFileName, settings, keys));

    auto pelko = start({}, "pelko.log");
    ASSERT_TRUE(
        gui_testing::poll_until([] { return gui_testing::window_shown_matching(" - Pelko$"); }, kStartLimit))
        << pelko->log();
    end(*pelko);
    // Every page that finished loading is in the history saved at the close.
    EXPECT_LT(
        pelko::decode_history(testing_support::read_file_bytes(data_dir() + "/" + pelko::kHistoryFileName),
                              pelko::utc_date)
            .records.size(),
        kTabs)
        << "the restore ended before the close";

    // The tabs reopened so far come first (front first), then those not reopened yet; each
    // keeps its lock and reload interval.
    const std::vector<pelko::TabSession> saved = saved_settings().open_tabs;
    std::vector<std::string> saved_addresses = addresses_of(saved);
    std::vector<std::string> expected = addresses_of(settings.open_tabs);
    std::sort(saved_addresses.begin(), saved_addresses.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(saved_addresses, expected);
    for (const pelko::TabSession& tab : saved) {
        auto original = std::find_if(settings.open_tabs.begin(), settings.open_tabs.end(),
                                     [&](const pelko::TabSession& s) { return s.address == tab.address; });
        ASSERT_NE(original, settings.open_tabs.end());
        EXPECT_EQ(tab.navigation_lock, original->navigation_lock) << tab.address;
        EXPECT_EQ(tab.reload_seconds, original->reload_seconds) << tab.address;
    }
}

TEST_F(PelkoGui, ScriptOpenedWindowsBecomeTabsUnlessPopupsAreBlocked) {
    write_page("popup.html", "Popup", "#ffffff");
    // The opener names in its title what the engine answered to its window.open.
    Page opener{dir.file("opener.html"), "file://" + dir.file("opener.html")};
    testing_support::write_file_bytes(opener.path,
                                      "<html><body onload=\"document.title = window.open('popup.html') ? "
                                      "'Opened' : 'Blocked'\">opener</body></html>");
    for (bool block : {false, true}) {
        SCOPED_TRACE(block ? "blocked" : "allowed");
        std::filesystem::remove_all(data_dir());
        pelko::AppSettings settings;
        settings.block_popups = block;
        auto keys = protector();
        ASSERT_TRUE(std::filesystem::create_directories(data_dir()));
        ASSERT_TRUE(pelko::SaveSettings(data_dir() + "/" + pelko::kSettingsFileName, settings, keys));

        auto pelko = start({opener.path}, block ? "blocked.log" : "allowed.log");
        // An allowed popup is a new tab in front; a refused one leaves the opener in front,
        // and the answer came before the opener wrote its title.
        EXPECT_TRUE(pelko->wait_for_window(block ? "Blocked - Pelko" : "Popup - Pelko", kStartLimit))
            << pelko->log();
        end(*pelko);
        EXPECT_EQ(saved_settings().open_tabs.size(), block ? 1u : 2u);
    }
}

TEST_F(PelkoGui, MemoFileOpensItsPageAndASignalDuringTheQuestionStillExitsInOrder) {
    Page start_page = write_page("start.html", "Start", "#404040");
    Page memo_page = write_page("memo.html", "Memo", "#a0a000");
    {
        memo::MemoPackage package;
        package.address = memo_page.address;
        package.page_width = 800;
        package.add_object(std::make_unique<memo::StampObject>());
        tarn::FileStream out(dir.file("page.pmo"), tarn::Write | tarn::Binary);
        memo::write_memo_file(out, {&package});
    }
    auto pelko = start({start_page.path}, "pelko.log");
    ASSERT_TRUE(pelko->wait_for_window("Start - Pelko", kStartLimit)) << pelko->log();

    // The first import has nothing to ask: the page of the memo opens.
    auto first = start({"page.pmo"}, "first.log");
    EXPECT_EQ(first->wait_for_exit(kExitLimit), 0) << first->log();
    ASSERT_TRUE(pelko->wait_for_window("Memo - Pelko", kStartLimit)) << pelko->log();

    // The second finds the memo there and asks; the second start does not wait for the answer.
    auto second = start({"page.pmo"}, "second.log");
    EXPECT_EQ(second->wait_for_exit(kExitLimit), 0) << second->log();
    // The question is a dialog of its own, captioned with the program's name.
    ASSERT_TRUE(pelko->wait_for_window("Pelko", kStartLimit)) << pelko->log();

    end(*pelko);
    EXPECT_EQ(addresses_of(saved_settings().open_tabs),
              (std::vector<std::string>{memo_page.address, start_page.address}));
    // The imported memo was written to the memo folder at closing.
    int memo_files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data_dir() + "/memo"))
        memo_files += entry.path().extension() == ".pmo";
    EXPECT_EQ(memo_files, 1);
}

}  // namespace
