// The "関連付け" page against a fake desktop.
#include <gtest/gtest.h>

#include "FakeAssociationStore.h"
#include "browser/prefs/FileAssociations.h"

using pelko::FileAssociations;
using Boxes = FileAssociations::Boxes;

namespace {

// Positions in the page's Boxes array as these tests use them.
constexpr std::size_t kHtml = 0, kHttp = 3, kHttps = 4, kShortcut = 7;
const std::string kPelko = "pelko.desktop";

class Associations : public ::testing::Test {
protected:
    // The desktop opens HTML and http with one browser, and the user has put another browser first
    // for http.
    Associations() {
        desktop.system = {{"text/html", "firefox-esr.desktop"},
                          {"x-scheme-handler/http", "firefox-esr.desktop"}};
        desktop.user = {{"x-scheme-handler/http", "chromium.desktop;firefox-esr.desktop;"}};
    }

    // Opens the page, sets one box, presses OK.
    void set_box(std::size_t kind, bool checked) {
        // current reads the boxes from the store; apply gets both what was shown and what was
        // chosen, so it can tell which boxes the user changed.
        const Boxes shown = page.current();
        Boxes chosen = shown;
        chosen[kind] = checked;
        ASSERT_TRUE(page.apply(shown, chosen));
    }

    testing_support::FakeAssociationStore desktop;
    FileAssociations page{desktop, kPelko};
};

// A box is checked when the effective default is Pelko, so both a user list beginning with Pelko
// and a system default of Pelko count.
TEST_F(Associations, ABoxIsCheckedWhenPelkoOpensItsType) {
    EXPECT_EQ(page.current(), Boxes{});
    desktop.system["application/x-mswinurl"] = kPelko;
    desktop.user["x-scheme-handler/https"] = kPelko + ";other.desktop;";
    Boxes expected{};
    expected[kShortcut] = expected[kHttps] = true;
    EXPECT_EQ(page.current(), expected);
}

TEST_F(Associations, CheckThenUncheckRestoresTheUsersChoiceExactly) {
    const auto before = desktop.user;
    // Checking writes Pelko alone as the user's choice and backs up the user's whole previous
    // value, list and trailing semicolon included.
    set_box(kHttp, true);
    EXPECT_EQ(desktop.user["x-scheme-handler/http"], kPelko);
    EXPECT_EQ(desktop.backups["x-scheme-handler/http"], "chromium.desktop;firefox-esr.desktop;");
    EXPECT_TRUE(page.current()[kHttp]);

    // Unchecking writes the backup back verbatim and then deletes it.
    set_box(kHttp, false);
    EXPECT_EQ(desktop.user, before);
    EXPECT_TRUE(desktop.backups.empty()) << "the backup is removed";
    EXPECT_FALSE(page.current()[kHttp]);
}

TEST_F(Associations, UncheckingPutsBackNoChoiceWhenTheUserHadNone) {
    // HTML had no user entry, only a system default, so the backup records that there was no user
    // choice.
    set_box(kHtml, true);
    EXPECT_EQ(desktop.effective_default("text/html"), kPelko);
    EXPECT_EQ(desktop.backups["text/html"], "") << "no choice of the user's";
    set_box(kHtml, false);
    EXPECT_EQ(desktop.user.count("text/html"), 0u) << "the desktop's own default applies again";
    EXPECT_EQ(desktop.effective_default("text/html"), "firefox-esr.desktop");
}

TEST_F(Associations, CheckingTwiceKeepsTheFirstBackup) {
    set_box(kHtml, true);
    // Another program takes the type; the box shows unchecked, and checking it again
    // takes the type back without forgetting the choice from before Pelko.
    desktop.user["text/html"] = "other.desktop";
    // Another program's choice makes the box show unchecked.
    EXPECT_FALSE(page.current()[kHtml]);
    // The second check leaves the existing backup alone, so the later uncheck still restores the
    // state from before the first check.
    set_box(kHtml, true);
    EXPECT_EQ(desktop.user["text/html"], kPelko);
    EXPECT_EQ(desktop.backups["text/html"], "");
    set_box(kHtml, false);
    EXPECT_EQ(desktop.user.count("text/html"), 0u) << "restored to the value from before the first check";
}

// Only boxes whose chosen value differs from the shown one are applied.
TEST_F(Associations, OkLeavesBoxesTheUserDidNotTouchAlone) {
    set_box(kHtml, true);
    desktop.user["text/html"] = "other.desktop";  // another program took it since
    const Boxes shown = page.current();
    ASSERT_FALSE(shown[kHtml]);
    Boxes chosen = shown;
    chosen[kHttps] = true;
    ASSERT_TRUE(page.apply(shown, chosen));
    // HTML was shown and chosen unchecked, so its backup is neither restored nor removed.
    EXPECT_EQ(desktop.user["text/html"], "other.desktop") << "the old backup is not put over it";
    EXPECT_EQ(desktop.backups["text/html"], "");
    EXPECT_EQ(desktop.user["x-scheme-handler/https"], kPelko);
}

// Without a backup there is nothing to restore, so unchecking leaves Pelko in place.
TEST_F(Associations, UncheckingWithoutABackupChangesNothing) {
    desktop.user["text/html"] = kPelko;  // set by hand, not by Pelko
    ASSERT_TRUE(page.current()[kHtml]);
    const auto before = desktop.user;
    set_box(kHtml, false);
    EXPECT_EQ(desktop.user, before);
}

TEST(AssociationsEntry, TheDesktopEntryIsMadeOnceAndOnlyWhenPelkoTakesAType) {
    testing_support::FakeAssociationStore desktop;
    int made = 0;
    // The third argument is called to make the desktop entry when Pelko takes a type.
    FileAssociations page(desktop, kPelko, [&] { ++made; });
    Boxes chosen{};
    chosen[kHtml] = chosen[kHttps] = true;
    // Two boxes become checked in one apply, yet the callback runs once.
    ASSERT_TRUE(page.apply(Boxes{}, chosen));
    EXPECT_EQ(made, 1);
    ASSERT_TRUE(page.apply(chosen, Boxes{}));
    EXPECT_EQ(made, 1) << "unchecking needs no entry";
}

TEST_F(Associations, NothingChangedWritesNothing) {
    const Boxes shown = page.current();
    // With no box changed, apply still succeeds but never calls commit.
    ASSERT_TRUE(page.apply(shown, shown));
    EXPECT_EQ(desktop.commits, 0);
}

}  // namespace
