// The settings dialog on a display: a box clicked on a page reaches pelkosetting.xml after
// OK, and nothing changes after キャンセル.
#include <string>
#include <vector>

#include "../prefs/FakeAssociationStore.h"
#include "UiFixture.h"
#include "browser/settings/KeyFileStore.h"
#include "browser/settings/SettingsFile.h"
#include "browser/ui/prefs/AssociationPage.h"
#include "browser/ui/prefs/BrowserPage.h"
#include "browser/ui/prefs/SettingsDialog.h"
#include "browser/prefs/FileAssociations.h"
#include "browser/prefs/SettingsDraft.h"

namespace {

using namespace ui_testing;
using pelko::SettingsDialog;

// Runs the settings dialog on a real display against a settings file in the test folder and a fake
// association store, so that what the dialog keeps or drops can be read back from the file bytes
// and the store.
class SettingsDialogGui : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        if (IsSkipped()) return;
        // A file of defaults is written, its bytes are kept as the baseline, and it is loaded
        // back, so that `settings` matches the file exactly before any edit.
        ASSERT_TRUE(pelko::SaveSettings(path(), pelko::AppSettings(), keys));
        original = testing_support::read_file_bytes(path());
        ASSERT_TRUE(pelko::LoadSettings(path(), settings, keys));
    }

    std::string path() const { return dir.file(pelko::kSettingsFileName); }

    // Opens the dialog, clicks the popup box on the browser page and the "http"
    // association, then clicks `button`; saves the settings as closing the window does.
    bool edit_and_press(const char* button) {
        // The callback replaces running the dialog; its int response becomes edit's bool result.
        const bool accepted = SettingsDialog::edit(nullptr, settings, "Mozilla/5.0 (X11) Test", desktop,
                                                   [&](Gtk::Dialog& shown) { return drive(shown, button); });
        // The file is saved on both OK and Cancel, so an unchanged file after Cancel shows that
        // edit left `settings` alone.
        EXPECT_TRUE(pelko::SaveSettings(path(), settings, keys));
        return accepted;
    }

    int drive(Gtk::Dialog& shown, const char* button) {
        // Requires that edit hands over a SettingsDialog.
        auto& dialog = static_cast<SettingsDialog&>(shown);
        std::optional<int> response;
        // Connected before show so that no response can be missed.
        dialog.signal_response().connect([&](int id) { response = id; });
        dialog.show();
        // Clicks use the widget's allocation, so each target must be mapped before it is clicked.
        EXPECT_TRUE(wait_until([&] { return dialog.get_mapped(); }));
        dialog.notebook().set_current_page(1);
        Gtk::CheckButton& popups = dialog.browser_page().block_popups();
        EXPECT_TRUE(wait_until([&] { return popups.get_mapped(); }));
        EXPECT_TRUE(click(popups));
        // xdotool input is only handled once the main loop runs, so the box state has to be waited
        // for.
        EXPECT_TRUE(wait_until([&] { return popups.get_active(); })) << "the click reached the box";
        dialog.notebook().set_current_page(9);
        Gtk::CheckButton& http = dialog.association_page().box(3);
        EXPECT_TRUE(wait_until([&] { return http.get_mapped(); }));
        EXPECT_TRUE(click(http));
        EXPECT_TRUE(wait_until([&] { return http.get_active(); }));
        Gtk::Widget* press = nullptr;
        // The button is picked by its exact label, so "OK" and "キャンセル" must match the dialog's
        // text.
        for (Gtk::Widget* child : dialog.get_action_area()->get_children())
            if (auto* b = dynamic_cast<Gtk::Button*>(child); b != nullptr && b->get_label() == button)
                press = b;
        EXPECT_NE(press, nullptr);
        if (press != nullptr) {
            EXPECT_TRUE(click(*press));
        }
        EXPECT_TRUE(wait_until([&] { return response.has_value(); }));
        dialog.hide();
        // RESPONSE_NONE when no response arrived.
        return response.value_or(Gtk::RESPONSE_NONE);
    }

    // The same key object is passed to every save and load in this test.
    pelko::PasswordProtector keys{std::make_unique<pelko::KeyFileStore>(dir.file("key.bin"))};
    pelko::AppSettings settings;
    testing_support::FakeAssociationStore desktop;
    std::string original;
};

TEST_F(SettingsDialogGui, OkWritesTheChangedValue) {
    ASSERT_TRUE(edit_and_press("OK"));
    const std::string saved = testing_support::read_file_bytes(path());
    // The match includes the three spaces after the element name, so the file's exact formatting
    // is checked along with the value.
    EXPECT_NE(saved.find("<blockpopup   value=\"1\"/>"), std::string::npos) << saved;
    EXPECT_NE(original.find("<blockpopup   value=\"0\"/>"), std::string::npos);
    // OK also writes the scheme handler into the store's user map.
    EXPECT_EQ(desktop.user["x-scheme-handler/http"], "pelko.desktop") << "the association was written";
}

TEST_F(SettingsDialogGui, CancelChangesNothing) {
    EXPECT_FALSE(edit_and_press("キャンセル"));
    EXPECT_EQ(testing_support::read_file_bytes(path()), original);
    // Cancel leaves the association store with no entries and no commits.
    EXPECT_TRUE(desktop.user.empty());
    EXPECT_EQ(desktop.commits, 0);
}

// Every widget under `root`, depth first.
void collect(Gtk::Widget& root, std::vector<Gtk::Widget*>& into) {
    // Pre-order: the root comes first, then each child's subtree in turn; a widget that is not a
    // container adds only itself.
    into.push_back(&root);
    if (auto* container = dynamic_cast<Gtk::Container*>(&root))
        for (Gtk::Widget* child : container->get_children()) collect(*child, into);
}

TEST_F(SettingsDialogGui, TheSharePageNamesTheCommandLinesServerAndItsBoxesReachTheSettings) {
    pelko::SettingsDraft draft(settings, "agent");
    draft.command_line_server = "10.0.0.9:18800";
    ASSERT_TRUE(draft.live_sharing) << "live sharing is on unless turned off";
    ASSERT_FALSE(draft.share_local_pages) << "local pages are private unless shared";
    pelko::FileAssociations associations(desktop, "pelko.desktop");
    // Built directly, without edit, so the test can read and set widgets and then call store
    // itself.
    SettingsDialog dialog(nullptr, draft, associations);
    Gtk::Widget* page = nullptr;
    // The page is found by its tab label; if several tabs share it, the last one wins.
    for (int i = 0; i < dialog.notebook().get_n_pages(); ++i)
        if (dialog.notebook().get_tab_label_text(*dialog.notebook().get_nth_page(i)) == "通信")
            page = dialog.notebook().get_nth_page(i);
    ASSERT_NE(page, nullptr);
    std::vector<Gtk::Widget*> widgets;
    collect(*page, widgets);
    bool server_named = false;
    Gtk::CheckButton* live = nullptr;
    Gtk::CheckButton* local = nullptr;
    Gtk::CheckButton* tls = nullptr;
    Gtk::Entry* password = nullptr;
    for (Gtk::Widget* widget : widgets) {
        if (auto* label = dynamic_cast<Gtk::Label*>(widget))
            server_named = server_named || label->get_text().find("10.0.0.9:18800") != Glib::ustring::npos;
        if (auto* box = dynamic_cast<Gtk::CheckButton*>(widget)) {
            if (box->get_label().find("ライブ共有") != Glib::ustring::npos) live = box;
            if (box->get_label().find("ローカルのページ") != Glib::ustring::npos) local = box;
            if (box->get_label() == "暗号化（TLS）") tls = box;
        }
        // The last entry that hides its characters is taken as the password.
        if (auto* entry = dynamic_cast<Gtk::Entry*>(widget); entry != nullptr && !entry->get_visibility())
            password = entry;
    }
    ASSERT_NE(tls, nullptr);
    ASSERT_NE(password, nullptr) << "a password entry that shows no characters";
    EXPECT_FALSE(tls->get_active());
    tls->set_active(true);
    password->set_text("pässword");
    EXPECT_TRUE(server_named) << "the page does not say which server this run uses";
    ASSERT_NE(live, nullptr);
    ASSERT_NE(local, nullptr);
    EXPECT_TRUE(live->get_active());
    EXPECT_FALSE(local->get_active());
    live->set_active(false);
    local->set_active(true);
    // The widgets are written into the draft, and only apply copies the draft into `settings`.
    dialog.store();
    draft.apply(settings);
    EXPECT_FALSE(settings.live_sharing);
    EXPECT_TRUE(settings.share_local_pages);
    EXPECT_TRUE(settings.share_tls);
    EXPECT_EQ(settings.share_password, "pässword");
    EXPECT_EQ(settings.server_address, "") << "the command line's server is shown, never stored";
}

}  // namespace
