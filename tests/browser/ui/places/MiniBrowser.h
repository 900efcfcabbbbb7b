#pragma once

#include <gtkmm.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/app/OpenPathHost.h"
#include "browser/settings/AppSettings.h"
#include "browser/ui/BrowserTab.h"
#include "browser/ui/TabHost.h"
#include "browser/ui/engine/WebEngine.h"
#include "browser/ui/places/NavigationHost.h"
#include "browser/ui/places/PlaceQuestions.h"
#include "browser/ui/places/PlacesController.h"
#include "layer/render/TileRenderer.h"
#include "memo/LocalMemoStore.h"
#include "support/MainLoopStoreHost.h"

namespace places_testing {

// Iterates the main loop until `done` holds or the limit passes; answers `done()`.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit);

// Answers every question as a user would: names keep what the dialog proposes unless the
// test set one, yes/no questions get yes, and the texts asked are kept.
class AnsweringQuestions : public pelko::PlaceQuestions {
public:
    int run(Gtk::Dialog& dialog) override;

    std::optional<std::string> name;      // typed into the next name dialog
    std::optional<std::string> location;  // typed into the next open-location dialog
    std::vector<std::string> asked;       // texts of message boxes, in order
};

// The smallest browser around the pieces under test: a window with the address bar over the
// favorites and history panels beside a notebook of real tabs, and the application's side
// of the places controller. Records
// every page its tabs finish. User-interface thread only.
class MiniBrowser : public pelko::NavigationHost, public pelko::TabHost, private pelko::OpenPathHost {
public:
    // Data (history, order files, favorites) lives in `data_folder`.
    MiniBrowser(pelko::WebEngine& engine, const std::string& data_folder, pelko::AppSettings& settings);
    ~MiniBrowser() override;

    pelko::PlacesController& places() { return *places_; }
    Gtk::Window& window() { return window_; }
    AnsweringQuestions& questions() { return questions_; }
    std::vector<pelko::BrowserTab*> tabs() const;
    pelko::BrowserTab* active() const;
    void close_tab(pelko::BrowserTab& tab);

    // Addresses (UTF-8) of the pages finished so far, in order.
    const std::vector<std::string>& completed() const { return completed_; }
    // Waits until a tab finished the address (UTF-8) and the active tab knows its title.
    bool wait_for_page(const std::string& address, std::chrono::milliseconds limit);

    // pelko::NavigationHost
    bool has_active_tab() const override { return active() != nullptr; }
    void navigate_active_tab(const std::string& address) override;
    void open_path(const std::string& text) override;
    void open_in_new_tab(const std::string& address) override;
    void focus_active_layer() override;
    std::optional<pelko::ActivePage> active_page() const override;

    // pelko::TabHost
    pelko::BrowserTab* new_tab_for_window(pelko::BrowserTab&) override { return nullptr; }
    bool block_popups() const override { return true; }
    bool answer_authentication(pelko::BrowserTab&, WebKitAuthenticationRequest*) override { return false; }
    void document_completed(pelko::BrowserTab& tab, const std::string& address) override;
    void tab_changed(pelko::BrowserTab&) override {}
    bool block_script_errors() const override { return true; }
    void navigation_committed(pelko::BrowserTab&, const std::string&) override {}
    void busy_changed(pelko::BrowserTab&) override {}
    void status_text(pelko::BrowserTab&, const std::string&) override {}
    void show_script_error(pelko::BrowserTab&, const pelko::PageView::ScriptError&) override {}
    bool ask_yes_no(const std::string&) override { return false; }
    pelko::BrowserTab* find_tab(pelko::TabId) override { return nullptr; }
    // The layer of each tab: browse mode, no memos of interest here.
    memo::LocalMemoStore& memo_store() override { return store_; }
    layer::DrawTool* current_tool() const override { return nullptr; }
    std::string user_name() const override { return "tester"; }
    std::uint32_t default_text_size() const override { return 2; }
    layer::TileRenderer& tile_renderer() override { return renderer_; }

private:
    // pelko::OpenPathHost
    bool import_memo_file(const std::string&) override { return false; }

    pelko::WebEngine& engine_;
    std::string data_folder_;
    testing_support::MainLoopStoreHost store_host_;
    memo::LocalMemoStore store_{data_folder_ + "/memo", store_host_};
    layer::TileRenderer renderer_{nullptr};
    AnsweringQuestions questions_;
    std::unique_ptr<pelko::PlacesController> places_;
    Gtk::Window window_;
    Gtk::Box box_{Gtk::ORIENTATION_VERTICAL};
    Gtk::Box sides_{Gtk::ORIENTATION_HORIZONTAL};
    Gtk::Box panels_{Gtk::ORIENTATION_VERTICAL};
    Gtk::Notebook notebook_;
    std::vector<std::string> completed_;
};

}  // namespace places_testing
