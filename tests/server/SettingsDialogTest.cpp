// The settings dialog as a user drives it, on a real (virtual) display.
#include <gtest/gtest.h>

#include <filesystem>

#include "GtkTestSupport.h"
#include "server/ServerCore.h"
#include "server/ui/SettingsDialog.h"
#include "support/TempDir.h"

using server::ServerCore;
using server::SettingsDialog;
using server::SettingsField;
using server::SettingsForm;
using testing_support::run_until;
using testing_support::settle;
using testing_support::TempDir;

namespace {

// Members are built in declaration order, so data_ exists before core_ takes its path and core_
// exists before form_ refers to it; the dialog itself is made in SetUp, after core_.load() has
// read the settings it will show.
class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip comes before any widget is made, so a machine without a display runs none of
        // the dialog tests instead of failing them.
        if (!testing_support::gtk_available()) GTEST_SKIP() << "no display";
        // The folder is made before load(), and every test expects the cache path entry to read
        // data_.path() + "/Memo".
        std::filesystem::create_directories(data_.path() + "/Memo");
        core_.load();
        dialog_ = std::make_unique<SettingsDialog>(form_);
        dialog_->open();
        // Mapping happens through the main loop, so run_until pumps events until the window is
        // mapped; the assertion ends the test if that never happens.
        ASSERT_TRUE(run_until([&] { return dialog_->get_mapped(); }));
    }

    // Sets the entry text directly, with no key events, so nothing is checked until OK is clicked.
    void type(SettingsField field, const std::string& text) { dialog_->entry(field).set_text(text); }

    TempDir data_;
    ServerCore core_{data_.path()};
    SettingsForm form_{core_};
    std::unique_ptr<SettingsDialog> dialog_;
};

TEST_F(SettingsDialogTest, OpensWithTheLabelsAndTheSettingsInUse) {
    EXPECT_EQ(dialog_->get_title(), "Vantord設定");
    EXPECT_EQ(dialog_->entry(SettingsField::Port).get_text(), "18707");
    EXPECT_EQ(dialog_->entry(SettingsField::CachePath).get_text(), data_.path() + "/Memo");
    EXPECT_EQ(dialog_->entry(SettingsField::CacheTime).get_text(), "2");
    EXPECT_EQ(dialog_->entry(SettingsField::KeepMsg).get_text(), "10");
    EXPECT_EQ(dialog_->ok_button().get_label(), "OK");
    EXPECT_EQ(dialog_->cancel_button().get_label(), "キャンセル");
    EXPECT_EQ(dialog_->browse_button().get_label(), "参照");
    // With no store chosen the label reads "files", which is the same text
    // SettingsForm::store_shown gives.
    EXPECT_EQ(dialog_->store_label().get_text(), "files");
}

TEST_F(SettingsDialogTest, Port80KeepsTheDialogOpenWithAMessage) {
    type(SettingsField::Port, "80");
    dialog_->ok_button().clicked();
    // message() is tested for null first because no message window exists until OK has found a
    // problem.
    ASSERT_TRUE(run_until([&] { return dialog_->message() && dialog_->message()->get_mapped(); }));
    std::string said = dialog_->message()->property_text().get_value();
    EXPECT_NE(said.find("1024 から 65535"), std::string::npos) << said;
    EXPECT_TRUE(dialog_->get_visible());
    // The refused value reached neither the core nor the disk: the port stays at 18707 and no
    // vantord.xml is written.
    EXPECT_EQ(core_.settings().port, 18707);
    EXPECT_FALSE(std::filesystem::exists(data_.file("vantord.xml")));

    // Closing the message returns to the dialog, on the bad field.
    dialog_->message()->response(Gtk::RESPONSE_OK);
    ASSERT_TRUE(run_until([&] { return !dialog_->message()->get_visible(); }));
    // settle() lets the pending focus change run, so that is_focus reflects where the dialog put
    // the cursor.
    settle();
    EXPECT_TRUE(dialog_->get_visible());
    EXPECT_TRUE(dialog_->entry(SettingsField::Port).is_focus());
}

TEST_F(SettingsDialogTest, OkStoresAndSavesCancelChangesNothing) {
    type(SettingsField::Port, "20000");
    type(SettingsField::CacheTime, "9");
    dialog_->cancel_button().clicked();
    // Cancel hides the dialog; the typed 20000 and 9 are dropped, not stored.
    ASSERT_TRUE(run_until([&] { return !dialog_->get_visible(); }));
    EXPECT_EQ(core_.settings().port, 18707);
    EXPECT_FALSE(std::filesystem::exists(data_.file("vantord.xml")));

    // Opened again it shows the settings in use, not what was typed before Cancel.
    dialog_->open();
    ASSERT_TRUE(run_until([&] { return dialog_->get_mapped(); }));
    // open() fills the entries again from the core, so the 20000 typed before Cancel is gone.
    EXPECT_EQ(dialog_->entry(SettingsField::Port).get_text(), "18707");

    type(SettingsField::Port, "20000");
    type(SettingsField::KeepMsg, "3");
    dialog_->ok_button().clicked();
    ASSERT_TRUE(run_until([&] { return !dialog_->get_visible(); }));
    EXPECT_EQ(core_.settings().port, 20000);
    EXPECT_EQ(core_.settings().keep_msg, 3);
    std::string file = testing_support::read_file_bytes(data_.file("vantord.xml"));
    // OK both updates the core and writes vantord.xml, which holds each value as an element with a
    // value attribute.
    EXPECT_NE(file.find("<keep_msg value=\"3\"/>"), std::string::npos) << file;
}

TEST_F(SettingsDialogTest, AnOutOfRangeValueFromTheFileShowsWholeAndIsRefused) {
    // The dialog is hidden before the core changes, so the next open() shows the new settings.
    dialog_->hide();
    server::ServerSettings settings = core_.settings();
    settings.cache_time = 120;  // written by hand into vantord.xml
    core_.set_settings(settings);
    dialog_->open();
    // The out-of-range 120 appears as it is, not clamped to 60, so OK refuses it and the core
    // keeps 120.
    EXPECT_EQ(dialog_->entry(SettingsField::CacheTime).get_text(), "120");
    dialog_->ok_button().clicked();
    ASSERT_TRUE(run_until([&] { return dialog_->message() && dialog_->message()->get_mapped(); }));
    std::string said = dialog_->message()->property_text().get_value();
    EXPECT_NE(said.find("1 から 60"), std::string::npos) << said;
    EXPECT_EQ(core_.settings().cache_time, 120);
}

TEST_F(SettingsDialogTest, BrowsePicksTheFolder) {
    std::string picked = data_.path() + "/Picked";
    std::filesystem::create_directories(picked);
    dialog_->browse_button().clicked();
    // The chooser exists only after Browse is clicked, hence the null check before it is used.
    Gtk::FileChooserDialog* chooser = dialog_->folder_chooser();
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(run_until([&] { return chooser->get_mapped(); }));
    EXPECT_EQ(chooser->get_title(), "Pelkoのメモを保存するフォルダを選択してください。");
    EXPECT_EQ(chooser->get_action(), Gtk::FILE_CHOOSER_ACTION_SELECT_FOLDER);

    // Cancelling leaves the field alone.
    chooser->response(Gtk::RESPONSE_CANCEL);
    ASSERT_TRUE(run_until([&] { return !chooser->get_visible(); }));
    // A cancelled choice leaves the cache path as it was.
    EXPECT_EQ(dialog_->entry(SettingsField::CachePath).get_text(), data_.path() + "/Memo");

    dialog_->browse_button().clicked();
    chooser = dialog_->folder_chooser();
    ASSERT_TRUE(run_until([&] { return chooser->get_mapped(); }));
    // set_filename returns whether the chooser took the path; settle() then lets the selection
    // apply before ACCEPT is sent.
    ASSERT_TRUE(chooser->set_filename(picked));
    settle();
    chooser->response(Gtk::RESPONSE_ACCEPT);
    ASSERT_TRUE(run_until([&] { return !chooser->get_visible(); }));
    // Accepting copies the chosen folder into the cache path entry.
    EXPECT_EQ(dialog_->entry(SettingsField::CachePath).get_text(), picked);
}

}  // namespace
