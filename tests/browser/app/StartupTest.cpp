/*
 * Tests the startup helpers: apply_startup_defaults, which fills empty settings and returns the
 * memo folder to create; AppFolders::locate and create, which choose and make the program, data
 * and temp folders from an injected environment; instance_name; engine_version_supported; and
 * empty_temp_folder. Each test builds its own settings or folders, so no test depends on another
 * or on the real environment.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "browser/app/AppFolders.h"
#include "browser/app/EngineVersion.h"
#include "browser/app/InstanceName.h"
#include "browser/app/StartupDefaults.h"
#include "browser/app/TempFolder.h"
#include "foundation/util/ShiftJis.h"
#include "support/TempDir.h"

using namespace pelko;
using testing_support::TempDir;

namespace {

// The lambda holds its own copy of the map, so the c_str pointers it returns stay valid for as
// long as the function lives; a name missing from the map gives null, like an unset variable.
AppFolders::Environment environment_of(const std::map<std::string, std::string>& values) {
    return [values](const char* name) -> const char* {
        auto it = values.find(name);
        return it == values.end() ? nullptr : it->second.c_str();
    };
}

// Empty settings get kDefaultSearchTemplate, a memo folder of the data folder plus "/memo", which
// is also returned, and the logon name as user name.
TEST(StartupDefaults, EmptyValuesGetTheirStartupValues) {
    AppSettings settings;
    const std::string memo = apply_startup_defaults(settings, "/data/Pelko", "taro");
    EXPECT_EQ(settings.search_template, kDefaultSearchTemplate);
    EXPECT_EQ(settings.memo_folder, "/data/Pelko/memo");
    EXPECT_EQ(memo, "/data/Pelko/memo");
    EXPECT_EQ(settings.user_name, "taro");
}

// Values already stored are kept; the memo folder is stored in Shift_JIS but returned as UTF-8
// because it is used as a file system path.
TEST(StartupDefaults, StoredValuesStay) {
    AppSettings settings;
    settings.search_template = "http://search.test/?q=";
    settings.memo_folder = tarn::sjis_literal("/home/花子/メモ");
    settings.user_name = "hanako";
    const std::string memo = apply_startup_defaults(settings, "/data/Pelko", "taro");
    EXPECT_EQ(settings.search_template, "http://search.test/?q=");
    EXPECT_EQ(memo, "/home/花子/メモ");  // the folder to create is a UTF-8 path
    EXPECT_EQ(settings.user_name, "hanako");
}

// The logon name is converted to Shift_JIS and then cut to fit below kMaxUserName bytes. The cut
// falls between two-byte characters, so the result is one byte shorter than the limit and still
// converts back to UTF-8.
TEST(StartupDefaults, LogonNameIsStoredInShiftJisAndCutWholeCharacters) {
    AppSettings settings;
    apply_startup_defaults(settings, "/d", "太郎");
    EXPECT_EQ(settings.user_name, tarn::sjis_literal("太郎"));

    std::string long_name = "a";
    for (int i = 0; i < 600; ++i) long_name += "あ";  // 1 + 1200 bytes in Shift_JIS
    AppSettings cut;
    apply_startup_defaults(cut, "/d", long_name);
    EXPECT_EQ(cut.user_name.size(), kMaxUserName - 1);  // the character at 1023..1024 would split
    EXPECT_TRUE(tarn::try_to_utf8(cut.user_name).has_value());
}

// PELKO_DATA_DIR wins, with its trailing slash dropped, and is the only source marked as
// overridden. XDG_DATA_HOME plus "/Pelko" comes next, then HOME plus "/.local/share/Pelko". TEMP
// and Favorites always lie inside the data folder.
TEST(AppFolders, DataFolderFromOverrideXdgOrHome) {
    const struct {
        std::map<std::string, std::string> env;
        std::string data;
        bool overridden;
    } cases[] = {
        {{{"PELKO_DATA_DIR", "/tmp/p/"}, {"XDG_DATA_HOME", "/x"}}, "/tmp/p", true},
        {{{"XDG_DATA_HOME", "/x"}, {"HOME", "/home/u"}}, "/x/Pelko", false},
        {{{"HOME", "/home/u"}}, "/home/u/.local/share/Pelko", false},
    };
    for (const auto& c : cases) {
        AppFolders folders = AppFolders::locate(environment_of(c.env), "/nonexistent/bin", "/src/resources");
        EXPECT_EQ(folders.data, c.data);
        EXPECT_EQ(folders.data_overridden, c.overridden);
        EXPECT_EQ(folders.temp, c.data + "/TEMP");
        EXPECT_EQ(folders.favorites, c.data + "/Favorites");
        EXPECT_EQ(folders.program, "/src/resources");
    }
}

// The source resources are used until share/pelko exists beside the binary's bin folder;
// PELKO_PROGRAM_DIR wins over both.
TEST(AppFolders, ProgramFolderFromOverrideInstallOrSource) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() + "/bin");
    auto env = environment_of({{"HOME", "/h"}});
    EXPECT_EQ(AppFolders::locate(env, dir.path() + "/bin", "/src/resources").program, "/src/resources");
    std::filesystem::create_directories(dir.path() + "/share/pelko");
    EXPECT_EQ(AppFolders::locate(env, dir.path() + "/bin", "/src/resources").program,
              dir.path() + "/share/pelko");
    auto overridden = environment_of({{"HOME", "/h"}, {"PELKO_PROGRAM_DIR", "/opt/pelko"}});
    EXPECT_EQ(AppFolders::locate(overridden, dir.path() + "/bin", "/src/resources").program, "/opt/pelko");
}

TEST(AppFolders, WebExtensionsLieBesideTheProgramsFolder) {
    // build/bin/pelko finds build/lib/...; <prefix>/bin/pelko finds <prefix>/lib/...
    auto env = environment_of({{"HOME", "/h"}});
    EXPECT_EQ(AppFolders::locate(env, "/usr/local/bin", "/src/resources").web_extensions,
              "/usr/local/lib/pelko/web-extensions");
}

// create makes every missing level of the data folder plus TEMP; when the data path is a regular
// file it fails, and the error message names that path.
TEST(AppFolders, CreatesDataAndTempOrSaysWhyNot) {
    TempDir dir;
    AppFolders folders =
        AppFolders::locate(environment_of({{"PELKO_DATA_DIR", dir.path() + "/a/b"}}), "/bin", "/r");
    std::string error;
    ASSERT_TRUE(folders.create(error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/a/b/TEMP"));

    testing_support::write_file_bytes(dir.file("file"), "x");
    AppFolders blocked =
        AppFolders::locate(environment_of({{"PELKO_DATA_DIR", dir.file("file")}}), "/bin", "/r");
    EXPECT_FALSE(blocked.create(error));
    EXPECT_NE(error.find(dir.file("file")), std::string::npos);
}

// Without an override the name is kApplicationId alone. An overridden folder gives kApplicationId,
// ".d" and 16 more characters that stay the same for one path and differ between two.
TEST(InstanceName, OneNamePerDataFolder) {
    EXPECT_EQ(instance_name("/home/u/.local/share/Pelko", false), kApplicationId);
    const std::string a = instance_name("/tmp/a", true);
    EXPECT_EQ(a, instance_name("/tmp/a", true));
    EXPECT_NE(a, instance_name("/tmp/b", true));
    EXPECT_EQ(a.rfind(std::string(kApplicationId) + ".d", 0), 0u);
    EXPECT_EQ(a.size(), std::string(kApplicationId).size() + 2 + 16);
}

// The cases put the minimum between 2.38 and 2.40: both 2.38 and 1.99 are refused, while 2.40,
// 2.50 and 3.0 are accepted.
TEST(EngineVersion, OldEnginesAreRefused) {
    EXPECT_FALSE(engine_version_supported(2, 38));
    EXPECT_FALSE(engine_version_supported(1, 99));
    EXPECT_TRUE(engine_version_supported(2, 40));
    EXPECT_TRUE(engine_version_supported(2, 50));
    EXPECT_TRUE(engine_version_supported(3, 0));
}

// Only files directly in the folder are removed, and the count returned covers just those two; a
// sub-folder keeps its contents, and a missing folder gives 0.
TEST(TempFolder, FilesGoSubFoldersStay) {
    TempDir dir;
    testing_support::write_file_bytes(dir.file("a.png"), "x");
    testing_support::write_file_bytes(dir.file("b.pmo"), "y");
    std::filesystem::create_directories(dir.path() + "/keep");
    testing_support::write_file_bytes(dir.path() + "/keep/inner", "z");
    EXPECT_EQ(empty_temp_folder(dir.path()), 2);
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.png")));
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/keep/inner"));
    EXPECT_EQ(empty_temp_folder(dir.path() + "/absent"), 0);
}

}  // namespace
