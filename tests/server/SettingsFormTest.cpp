// The settings dialog's logic without widgets: which texts pass, what OK stores and saves.
#include <gtest/gtest.h>

#include <filesystem>

#include "server/FileAccountStore.h"
#include "server/ServerCore.h"
#include "server/app/SettingsForm.h"
#include "support/TempDir.h"

using server::ServerCore;
using server::ServerSettings;
using server::SettingsField;
using server::SettingsFields;
using server::SettingsForm;
using testing_support::TempDir;

namespace {

// A constructor is used rather than SetUp, and no display is needed, because these tests call
// SettingsForm directly without any dialog.
class SettingsFormTest : public ::testing::Test {
protected:
    SettingsFormTest() : core_(data_.path()) {
        std::filesystem::create_directories(data_.path() + "/Memo");
        core_.load();
    }

    // The texts go in field order port, cache path, cache time, keep time; each differs from the
    // defaults 18707, 2 and 10, so a stored form can be told apart from one that was never stored.
    SettingsFields valid() const { return {"20000", data_.path() + "/Memo", "5", "7"}; }

    TempDir data_;
    ServerCore core_;
};

TEST_F(SettingsFormTest, OpensWithTheSettingsInUse) {
    SettingsForm form(core_);
    SettingsFields fields = form.current();
    EXPECT_EQ(fields.port, "18707");
    EXPECT_EQ(fields.cache_path, data_.path() + "/Memo");
    EXPECT_EQ(fields.cache_time, "2");
    EXPECT_EQ(fields.keep_msg, "10");
}

// This core is never loaded; store_shown reads whatever store the core has at the moment of the
// call, so the same form shows "files" before use_stores and the new store afterward.
TEST(SettingsFormStore, TheStoreIsShownWithItsPasswordMasked) {
    TempDir data;
    ServerSettings settings;
    tarn::Lock lock;
    ServerCore core(data.path());
    SettingsForm form(core);
    EXPECT_EQ(form.store_shown(), "files");
    core.use_stores(std::make_unique<server::FilePackageStore>(settings, lock),
                    std::make_unique<server::LocalMessageCenter>(lock, data.file("user.xml")),
                    std::make_unique<server::FileAccountStore>(data.path()),
                    server::StoreUri{true, "postgresql://team:s3cret@db/vantord"});
    // The StoreUri's true flag marks a database store, and only its masked text is shown: the
    // password becomes "***" while user, host and database stay.
    EXPECT_EQ(form.store_shown(), "postgresql://team:***@db/vantord") << "never the password";
}

TEST_F(SettingsFormTest, BadFieldsAreNamedWithAMessage) {
    struct Case {
        const char* what;
        SettingsField field;
        std::string text;
        const char* message_part;
    };
    // Each case replaces one field of valid(), so only that field can fail, and the test checks
    // that the problem names that field and that its message contains the expected part.
    const Case cases[] = {
        {"well-known port", SettingsField::Port, "80", "ポート番号には 1024 から 65535 までの整数"},
        {"port below range", SettingsField::Port, "1023", "1024 から 65535"},
        {"port above range", SettingsField::Port, "65536", "1024 から 65535"},
        {"port overflowing int", SettingsField::Port, "99999999999", "1024 から 65535"},
        {"empty port", SettingsField::Port, "", "1024 から 65535"},
        {"port with letters", SettingsField::Port, "18707a", "1024 から 65535"},
        {"negative port", SettingsField::Port, "-18707", "1024 から 65535"},
        {"cache time zero", SettingsField::CacheTime, "0", "キャッシュを保持する時間(分)には 1 から 60"},
        {"cache time 61", SettingsField::CacheTime, "61", "1 から 60"},
        {"keeping time zero", SettingsField::KeepMsg, "0", "メッセージを保存する期間(日)には 1 から 30"},
        {"keeping time 31", SettingsField::KeepMsg, "31", "1 から 30"},
        {"empty folder", SettingsField::CachePath, "", "データ保存用フォルダを入力してください"},
        {"relative folder", SettingsField::CachePath, "Memo", "/ で始まる"},
        {"missing folder", SettingsField::CachePath, "/nonexistent/vantord-memo", "見つかりません"},
        {"folder not in Shift_JIS", SettingsField::CachePath, "/tmp/memo\xF0\x9F\x98\x80", "保存できない文字"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsFields fields = valid();
        switch (c.field) {
        case SettingsField::Port: fields.port = c.text; break;
        case SettingsField::CachePath: fields.cache_path = c.text; break;
        case SettingsField::CacheTime: fields.cache_time = c.text; break;
        case SettingsField::KeepMsg: fields.keep_msg = c.text; break;
        }
        ServerSettings result;
        // check is static: it writes the parsed values into result and returns a problem only when
        // a field fails; the base settings supply everything the dialog does not show.
        auto problem = SettingsForm::check(fields, ServerSettings{}, result);
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->field, c.field);
        EXPECT_NE(problem->message.find(c.message_part), std::string::npos) << problem->message;
    }
}

TEST_F(SettingsFormTest, LimitsAndBlanksAreAccepted) {
    ServerSettings base;
    base.max_request = 1234;  // not on the dialog: carried over
    ServerSettings result;
    // Blanks around " 1024 " are accepted, and each range includes both ends: port 1024 to 65535,
    // cache time 1 to 60, keep time 1 to 30.
    SettingsFields fields{" 1024 ", data_.path(), "1", "30"};
    ASSERT_FALSE(SettingsForm::check(fields, base, result).has_value());
    EXPECT_EQ(result.port, 1024);
    EXPECT_EQ(result.cache_path, data_.path());
    EXPECT_EQ(result.cache_time, 1);
    EXPECT_EQ(result.keep_msg, 30);
    // max_request is not on the form, so it comes from base unchanged.
    EXPECT_EQ(result.max_request, 1234u);

    // The other end of each range; result is reused and filled again.
    fields = {"65535", data_.path(), "60", "1"};
    ASSERT_FALSE(SettingsForm::check(fields, base, result).has_value());
    EXPECT_EQ(result.port, 65535);
    EXPECT_EQ(result.cache_time, 60);
}

TEST_F(SettingsFormTest, OkWithABadValueChangesNothing) {
    SettingsForm form(core_);
    SettingsFields fields = valid();
    fields.port = "80";
    // accept runs check against the core's settings; on Invalid it returns the problem and stores
    // and writes nothing.
    SettingsForm::Result result = form.accept(fields);
    EXPECT_EQ(result.outcome, SettingsForm::Outcome::Invalid);
    ASSERT_TRUE(result.problem.has_value());
    EXPECT_EQ(result.problem->field, SettingsField::Port);
    EXPECT_EQ(core_.settings().port, 18707);
    EXPECT_EQ(core_.settings().cache_time, 2);
    EXPECT_FALSE(std::filesystem::exists(data_.file("vantord.xml")));
}

TEST_F(SettingsFormTest, OkStoresTheValuesAndWritesBothFiles) {
    std::string folder = data_.path() + "/Elsewhere";
    std::filesystem::create_directories(folder);
    SettingsForm form(core_);
    SettingsForm::Result result = form.accept({"20000", folder, "5", "7"});
    // Saved means the core took the values and both vantord.xml and user.xml were written.
    EXPECT_EQ(result.outcome, SettingsForm::Outcome::Saved);

    ServerSettings now = core_.settings();
    EXPECT_EQ(now.port, 20000);
    EXPECT_EQ(now.cache_path, folder);
    EXPECT_EQ(now.cache_time, 5);
    EXPECT_EQ(now.keep_msg, 7);

    std::string file = testing_support::read_file_bytes(data_.file("vantord.xml"));
    EXPECT_NE(file.find("<port value=\"20000\"/>"), std::string::npos) << file;
    EXPECT_NE(file.find("<cache_path value=\"" + folder + "\"/>"), std::string::npos) << file;
    EXPECT_TRUE(std::filesystem::exists(data_.file("user.xml")));

    // What the next start reads.
    ServerCore next(data_.path());
    next.load();
    EXPECT_EQ(next.settings().port, 20000);
    EXPECT_EQ(next.settings().keep_msg, 7);
}

TEST_F(SettingsFormTest, AFailedSaveIsReportedWhileTheValuesApply) {
    std::filesystem::create_directory(data_.file("vantord.xml"));  // no file can take its place
    SettingsForm form(core_);
    SettingsForm::Result result = form.accept(valid());
    // When the write fails, the values still reach the core (the port becomes valid()'s 20000);
    // the outcome is SaveFailed and the message says the save did not succeed.
    EXPECT_EQ(result.outcome, SettingsForm::Outcome::SaveFailed);
    EXPECT_NE(result.message.find("保存できませんでした"), std::string::npos) << result.message;
    EXPECT_EQ(core_.settings().port, 20000);
}

}  // namespace
