#pragma once

// The main window and its tabs in this process, on the test's display and session bus (CI
// runs the tests under xvfb-run and dbus-run-session): the application is started without
// its command line, driven through its operations and actions, and observed through its
// window, tabs and menus. Pages are files the tests write.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PelkoProcess.h"
#include "browser/app/AppFolders.h"
#include "browser/ui/PelkoApplication.h"
#include "memo/LocalMemoStore.h"
#include "memo/PrimitiveObject.h"
#include "support/MainLoopStoreHost.h"
#include "support/TempDir.h"

namespace gui_testing {

using namespace std::chrono_literals;
using pelko::BrowserTab;
using pelko::PelkoApplication;

constexpr auto kLoadLimit = 60s;  // a cold engine start on a loaded machine

class MainWindowGui : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gui_testing::display_available()) GTEST_SKIP() << "no display";
        if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) GTEST_SKIP() << "no session bus";
        setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
        std::filesystem::create_directories(data_dir() + "/memo");
    }

    void TearDown() override {
        if (!app_) return;
        app_->close_main_window();
        wait_until([&] { return app_->main_window() == nullptr || !app_->main_window()->get_visible(); }, 30s);
        // The engine's clearing at exit ends in a moment; let it.
        for (int i = 0; i < 20; ++i) Glib::MainContext::get_default()->iteration(false);
    }

    std::string data_dir() const { return dir.path() + "/data"; }
    std::string address_of(const std::string& name) const { return "file://" + dir.file(name); }

    void write_page(const std::string& name, const std::string& head, const std::string& body) {
        testing_support::write_file_bytes(dir.file(name), "<!DOCTYPE html><html><head><meta charset=\"utf-8\">" + head +
                                                              "</head><body>" + body + "</body></html>");
    }

    // A package for the page holding one rectangle, recorded at that page width.
    void store_memo(const std::string& address, std::int32_t page_width) {
        testing_support::MainLoopStoreHost host;
        memo::LocalMemoStore store(data_dir() + "/memo", host);
        memo::MemoPackage* package = store.package_for(address, true);
        ASSERT_NE(package, nullptr);
        package->page_width = page_width;
        package->text_size = 2;
        auto shape = std::make_unique<memo::PrimitiveObject>();
        shape->set_rect({10, 10, 60, 60});
        package->add_object(std::move(shape));
        store.save_all();
    }

    void start(pelko::CommandLine options = {}) {
        pelko::AppFolders folders;
        folders.data = data_dir();
        folders.data_overridden = true;
        folders.temp = data_dir() + "/TEMP";
        folders.favorites = data_dir() + "/Favorites";
        folders.program = PELKO_SOURCE_RESOURCES;
        folders.web_extensions = PELKO_WEB_EXTENSIONS;
        app_ = PelkoApplication::create(folders, std::move(options));
        // Registering starts the application as a first start would, without a document.
        EXPECT_TRUE(app_->register_application());
        EXPECT_NE(app_->main_window(), nullptr);
    }

    // Runs the main loop until `done` holds or the limit passes.
    static bool wait_until(const std::function<bool()>& done, std::chrono::seconds limit) {
        auto context = Glib::MainContext::get_default();
        // A timer wakes the loop, so the limit is seen even when nothing else happens.
        sigc::connection tick = Glib::signal_timeout().connect([] { return true; }, 20);
        const auto end = std::chrono::steady_clock::now() + limit;
        bool result = done();
        while (!result && std::chrono::steady_clock::now() < end) {
            context->iteration(true);
            result = done();
        }
        tick.disconnect();
        return result;
    }

    // Runs a script in the page (its main world) and answers its result as JSON; empty when
    // it failed or took too long.
    static std::string evaluate(BrowserTab* tab, const std::string& script) {
        struct Call {
            bool done = false;
            std::string json;
        };
        auto call = std::make_shared<Call>();
        auto* holder = new std::shared_ptr<Call>(call);
        webkit_web_view_evaluate_javascript(
            tab->view().native(), script.c_str(), -1, nullptr, nullptr, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<std::shared_ptr<Call>> owned(static_cast<std::shared_ptr<Call>*>(data));
                GError* error = nullptr;
                JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
                if (value != nullptr) {
                    char* json = jsc_value_to_json(value, 0);
                    if (json != nullptr) (*owned)->json = json;
                    g_free(json);
                    g_object_unref(value);
                }
                g_clear_error(&error);
                (*owned)->done = true;
            },
            holder);
        auto context = Glib::MainContext::get_default();
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!call->done && std::chrono::steady_clock::now() < end) context->iteration(true);
        return call->json;
    }

    BrowserTab* active() { return app_->ActiveTab(); }
    std::size_t tab_count() { return app_->main_window()->tabs().size(); }

    // The tab shows the page (it committed and finished loading).
    static bool shows(BrowserTab* tab, const std::string& address) {
        return tab != nullptr && tab->view().location_utf8() == address && !tab->view().busy();
    }

    BrowserTab* open(const std::string& name) {
        app_->OpenInNewTab(address_of(name));
        BrowserTab* tab = active();
        EXPECT_TRUE(wait_until([&] { return shows(tab, address_of(name)); }, kLoadLimit)) << name;
        return tab;
    }

    void run(const char* action) { app_->activate_action(action); }
    void run(const char* action, const Glib::VariantBase& parameter) { app_->activate_action(action, parameter); }

    static std::string label_of(const Glib::RefPtr<Gio::MenuModel>& menu, int index) {
        Glib::VariantBase label = menu->get_item_attribute(index, Gio::MENU_ATTRIBUTE_LABEL, Glib::VARIANT_TYPE_STRING);
        return label.gobj() ? Glib::VariantBase::cast_dynamic<Glib::Variant<Glib::ustring>>(label).get() : "";
    }

    static std::vector<std::string> labels_of(Gtk::Menu& menu) {
        std::vector<std::string> labels;
        for (Gtk::Widget* child : menu.get_children())
            if (auto* item = dynamic_cast<Gtk::MenuItem*>(child)) labels.push_back(item->get_label().raw());
        return labels;
    }

    // Answers the next dialog of that type with `response` once it shows.
    template <typename Dialog>
    static sigc::connection answer_next(int response, std::function<void(Dialog&)> fill = nullptr) {
        return Glib::signal_timeout().connect(
            [response, fill] {
                for (Gtk::Window* window : Gtk::Window::list_toplevels())
                    if (auto* dialog = dynamic_cast<Dialog*>(window); dialog != nullptr && dialog->get_mapped()) {
                        if (fill) fill(*dialog);
                        dialog->response(response);
                        return false;
                    }
                return true;
            },
            20);
    }

    testing_support::TempDir dir;
    Glib::RefPtr<PelkoApplication> app_;
};

}  // namespace gui_testing
