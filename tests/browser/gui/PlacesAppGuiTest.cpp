// The real program keeps its address history and closed pages across runs and answers the
// places' commands as application actions on the session bus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "DesktopProbe.h"
#include "PelkoProcess.h"
#include "browser/app/InstanceName.h"
#include "browser/history/HistoryFile.h"
#include "browser/history/HistoryKeeper.h"
#include "browser/settings/KeyFileStore.h"
#include "browser/settings/SettingsFile.h"
#include "support/TempDir.h"

using namespace std::chrono_literals;
using gui_testing::PelkoProcess;

namespace {

constexpr auto kStartLimit = 60s;
constexpr auto kExitLimit = 30s;

class PlacesApp : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gui_testing::display_available()) GTEST_SKIP() << "no display";
        if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) GTEST_SKIP() << "no session bus";
        // Tests that save settings or a history before the first start need this folder to exist.
        std::filesystem::create_directories(data_dir());
    }

    std::string data_dir() const { return dir.path() + "/data"; }
    std::string history_file() const { return data_dir() + "/" + pelko::kHistoryFileName; }

    // A page that takes its file name as title when its load has finished: the window
    // caption shows that name then (see `caption`).
    std::string write_page(const std::string& name) {
        testing_support::write_file_bytes(dir.file(name), gui_testing::page_titled_when_loaded(name, name));
        return "file://" + dir.file(name);
    }
    // The main window shows the active page's title followed by " - Pelko".
    static std::string caption(const std::string& name) { return name + " - Pelko"; }

    void save_settings(const pelko::AppSettings& settings) {
        pelko::PasswordProtector keys(std::make_unique<pelko::KeyFileStore>(dir.file("key.bin")));
        // A failed ASSERT here returns only from this helper, and the test goes on.
        ASSERT_TRUE(pelko::SaveSettings(data_dir() + "/" + pelko::kSettingsFileName, settings, keys));
    }

    std::unique_ptr<PelkoProcess> start(const std::vector<std::string>& arguments, const std::string& log) {
        auto process =
            std::make_unique<PelkoProcess>(PELKO_BINARY, arguments, data_dir(), dir.file(log), dir.path());
        EXPECT_TRUE(process->started());
        return process;
    }

    void end(PelkoProcess& process) {
        process.terminate();
        // A clean exit after SIGTERM is also when the history file is written, which the tests
        // below check.
        EXPECT_EQ(process.wait_for_exit(kExitLimit), 0) << process.log();
    }

    std::vector<std::string> saved_addresses() const {
        std::vector<std::string> list;
        // Records come back in file order, and the expected lists below rely on that order.
        for (const pelko::VisitRecord& record :
             pelko::decode_history(testing_support::read_file_bytes(history_file()), pelko::utc_date).records)
            list.push_back(record.address);
        return list;
    }

    testing_support::TempDir dir;
};

TEST_F(PlacesApp, TheHistoryIsSavedAtCloseAndComesBackAtTheNextStart) {
    const std::string first = write_page("first.html");
    const std::string second = write_page("second.html");
    auto pelko = start({dir.file("first.html")}, "first.log");
    ASSERT_TRUE(pelko->wait_for_window(caption("first.html"), kStartLimit)) << pelko->log();
    end(*pelko);
    // After the first run, the file holds only the page that run loaded.
    EXPECT_EQ(saved_addresses(), (std::vector<std::string>{first}));

    auto again = start({dir.file("second.html")}, "second.log");
    ASSERT_TRUE(again->wait_for_window(caption("second.html"), kStartLimit)) << again->log();
    end(*again);
    // The second run read the first run's record at start and wrote it back ahead of its own page.
    EXPECT_EQ(saved_addresses(), (std::vector<std::string>{first, second}));
}

TEST_F(PlacesApp, ClearingHistoryAtExitEmptiesTheFileToo) {
    pelko::AppSettings settings;
    settings.clear_history_at_exit = true;
    save_settings(settings);
    // This earlier record exists only to show that the clearing also removes entries from before
    // this run.
    testing_support::write_file_bytes(
        history_file(),
        pelko::encode_history({{"http://earlier.test/", pelko::HistoryKeeper::system_seconds()}}));

    const std::string page = write_page("page.html");
    auto pelko = start({dir.file("page.html")}, "pelko.log");
    ASSERT_TRUE(pelko->wait_for_window(caption("page.html"), kStartLimit)) << pelko->log();
    end(*pelko);
    // The file itself remains, and it decodes to no records.
    ASSERT_TRUE(std::filesystem::exists(history_file()));
    EXPECT_TRUE(saved_addresses().empty());
}

TEST_F(PlacesApp, TheLastClosedPageReopensThroughItsAction) {
    const std::string start_page = write_page("start.html");
    const std::string closed = write_page("closed.html");
    pelko::AppSettings settings;
    // Only the first entry is expected to reopen, so the list holds the most recently closed page
    // first.
    settings.closed_tabs = {{"closed.html", closed}, {"older", "http://older.test/"}};
    save_settings(settings);

    auto pelko = start({dir.file("start.html")}, "pelko.log");
    ASSERT_TRUE(pelko->wait_for_window(caption("start.html"), kStartLimit)) << pelko->log();
    // The instance name is the name the running program answers to on the session bus. A nonzero
    // exit from gapplication means the action was not delivered.
    const std::string command =
        "gapplication action " + pelko::instance_name(data_dir(), true) + " reopen-last-closed";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The caption changes only once the reopened page is in front and has finished loading.
    EXPECT_TRUE(pelko->wait_for_window(caption("closed.html"), kStartLimit)) << pelko->log();
    end(*pelko);
}

}  // namespace
