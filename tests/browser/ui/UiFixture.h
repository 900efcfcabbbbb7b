#pragma once

#include <gtest/gtest.h>
#include <gtkmm.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/ui/BrowserTab.h"
#include "browser/ui/TabHost.h"
#include "browser/ui/engine/WebEngine.h"
#include "layer/render/TileRenderer.h"
#include "memo/LocalMemoStore.h"
#include "support/MainLoopStoreHost.h"
#include "support/TempDir.h"

namespace ui_testing {

using namespace std::chrono_literals;

// Widgets of the browser in this process, on the test's display, driven by real input
// (xdotool sends it through the X server as a user would). Waiting means running the main
// loop until something happened, within a limit. Test thread only (it runs the main loop).
class UiFixture : public ::testing::Test, protected pelko::TabHost {
protected:
    static constexpr auto kLoadLimit = 60s;  // a cold engine on a loaded machine
    static constexpr auto kEventLimit = 20s;

    void SetUp() override;
    void TearDown() override;

    // Runs the main loop until `done` holds; false at the limit.
    static bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = kEventLimit);
    // Runs xdotool with these arguments; false when it failed.
    static bool xdotool(const std::string& arguments);
    // The screen position of a point of a widget (widget coordinates).
    static void screen_point(Gtk::Widget& widget, int x, int y, int& screen_x, int& screen_y);
    // Moves the pointer onto a widget's point and clicks `button` there.
    static bool click(Gtk::Widget& widget, int button = 1);
    // A shown popup menu (a context menu), if any.
    static bool menu_shown();

    // A window holding a new tab (and `above` on top of it, when given), shown.
    pelko::BrowserTab& open_tab(Gtk::Widget* above = nullptr);
    // Loads a page into the tab and waits for it.
    bool load(pelko::BrowserTab& tab, const std::string& address);
    // A local page with a title and some body markup.
    std::string write_page(const std::string& name, const std::string& body);
    std::string page_address(const std::string& name) const { return "file://" + dir.file(name); }

    // The folder the engine loads web process extensions from: none unless a test needs the
    // memo layer inside its pages.
    virtual std::string extension_folder() const { return dir.path() + "/no-extensions"; }
    memo::LocalMemoStore& store() { return *store_; }
    layer::TileRenderer& renderer() { return renderer_; }

    testing_support::TempDir dir;
    std::unique_ptr<pelko::WebEngine> engine;
    std::unique_ptr<Gtk::Window> window;
    std::vector<std::string> completed;  // addresses of finished loads, in order

private:
    // pelko::TabHost
    void open_in_new_tab(const std::string&) override {}
    pelko::BrowserTab* new_tab_for_window(pelko::BrowserTab&) override { return nullptr; }
    bool block_popups() const override { return false; }
    bool answer_authentication(pelko::BrowserTab&, WebKitAuthenticationRequest*) override { return false; }
    void document_completed(pelko::BrowserTab&, const std::string& address) override {
        completed.push_back(address);
    }
    void tab_changed(pelko::BrowserTab&) override {}
    bool block_script_errors() const override { return true; }
    void navigation_committed(pelko::BrowserTab&, const std::string&) override {}
    void busy_changed(pelko::BrowserTab&) override {}
    void status_text(pelko::BrowserTab&, const std::string&) override {}
    void show_script_error(pelko::BrowserTab&, const pelko::PageView::ScriptError&) override {}
    bool ask_yes_no(const std::string&) override { return false; }
    pelko::BrowserTab* find_tab(pelko::TabId) override { return nullptr; }
    // Each tab's layer, browsing.
    memo::LocalMemoStore& memo_store() override { return *store_; }
    layer::DrawTool* current_tool() const override { return nullptr; }
    std::string user_name() const override { return "tester"; }
    std::uint32_t default_text_size() const override { return 2; }
    layer::TileRenderer& tile_renderer() override { return renderer_; }
    testing_support::MainLoopStoreHost store_host_;
    std::unique_ptr<memo::LocalMemoStore> store_;
    layer::TileRenderer renderer_{nullptr};
};

}  // namespace ui_testing
