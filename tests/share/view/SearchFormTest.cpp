/*
 * Checks share::SearchForm and the share pane texts with TZ set to UTC, so that converting kNow to
 * a date, and a date back to a time, give fixed values. for_today fills the date fields from a
 * clock value. query() turns the form's mode into a SearchQuery carrying a time, a day count, a
 * text and flags. invalid_field() returns the caption of a field out of range. The status_texts
 * functions pick a pane text from the page's privacy, the worker's state and the live state.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "foundation/util/ShiftJis.h"
#include "share/view/SearchForm.h"
#include "share/view/StatusTexts.h"

namespace {

constexpr memo::Time kNow = 1700049600;  // 2023-11-15 12:00 UTC

class SearchForm : public ::testing::Test {
protected:
    // SetUp runs before each TEST_F here, and setenv with overwrite 1 followed by tzset makes
    // local time conversions use UTC for the process. Every fixed time below depends on that.
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

TEST_F(SearchForm, EachModeMakesItsRequest) {
    share::SearchForm form = share::SearchForm::for_today(kNow);
    EXPECT_EQ(form.year, 2023);
    EXPECT_EQ(form.month, 11);
    EXPECT_EQ(form.day, 15);
    EXPECT_EQ(form.days, 3);

    struct Case {
        std::uint32_t mode;
        std::int64_t time;
        std::uint32_t days;
        std::string text;
    };
    // Day 1 and a count of 0 from here on. The kSearchDays case takes its start time and count
    // from these fields, while the one-day and seven-day cases keep kNow and the fixed counts the
    // table shows.
    form.day = 1;
    form.days = 0;
    form.text = "example";
    form.memo_text = "議事録 한 &#1;";
    const Case cases[] = {
        {share::kSearchOneDay, kNow, 1, ""},
        {share::kSearchSevenDays, kNow, 7, ""},
        {share::kSearchDays, 1698796800, 0, ""},  // 2023-11-01 00:00 local
        {share::kSearchText, 0, 1, "example"},
        // As memo text stores it: Shift_JIS, a character it lacks and a typed "&#" as references.
        {share::kSearchMemoText, 0, 1, tarn::to_sjis("議事録 ") + "&#54620; &#38;#1;"},
    };
    // One form is reused and only mode changes between cases, so each row shows which fields that
    // mode reads. The text modes send time 0 and days 1, plain text goes out unchanged, and memo
    // text is converted as the table's comment says.
    for (const Case& c : cases) {
        form.mode = c.mode;
        const share::SearchQuery query = form.query(kNow);
        EXPECT_EQ(query.mode, c.mode);
        EXPECT_EQ(query.time, c.time) << c.mode;
        EXPECT_EQ(query.days, c.days) << c.mode;
        EXPECT_EQ(query.text, c.text) << c.mode;
    }
    form.mode = share::kSearchMemoText;
    // Flags start at zero, and the authors checkbox sets kSearchAuthors. max_results defaults to
    // 100, and memo_text_request clamps a larger count such as 9999 to kMaxSearchResults.
    EXPECT_EQ(form.query(kNow).flags, 0u);
    form.authors = true;
    EXPECT_EQ(form.query(kNow).flags, std::uint32_t{share::kSearchAuthors});
    EXPECT_EQ(form.query(kNow).max_results, 100u);
    EXPECT_EQ(form.memo_text_request(9999).query().max_results, share::kMaxSearchResults) << "never past the cap";
}

TEST_F(SearchForm, FieldsOutOfRangeAreNamed) {
    share::SearchForm form = share::SearchForm::for_today(kNow);
    EXPECT_EQ(form.invalid_field(), std::nullopt);
    struct Case {
        int share::SearchForm::*field;
        int value;
        const char* label;
    };
    // Each value here must be rejected, and the expected result is the caption of the field that
    // holds it, not the value or the field's name.
    const Case cases[] = {{&share::SearchForm::year, 1969, "年"},   {&share::SearchForm::year, 2038, "年"},
                          {&share::SearchForm::month, 0, "月"},     {&share::SearchForm::month, 13, "月"},
                          {&share::SearchForm::day, 32, "日から"},  {&share::SearchForm::days, 31, "日以内"},
                          {&share::SearchForm::days, -1, "日以内"}};
    for (const Case& c : cases) {
        share::SearchForm bad = form;
        // bad.*c.field assigns through a pointer to member, so one loop breaks each field on its
        // own copy of a valid form.
        bad.*c.field = c.value;
        EXPECT_EQ(bad.invalid_field(), std::string(c.label)) << c.value;
    }
}

TEST(StatusTexts, SharePaneSaysWhyAPageIsNotSharedThenTheWorkersStateThenWhetherItIsLive) {
    using share::LiveState;
    using share::ShareStatus;
    namespace texts = share::status_texts;
    using Privacy = texts::PagePrivacy;
    struct Case {
        Privacy privacy;
        ShareStatus status;
        LiveState live;
        const char* shown;
    };
    // The rows show the precedence. A private area or local page wins over any worker state. A
    // busy worker (searching, downloading, committing, deleting) wins over the live state. Only in
    // Standby does the live state choose the text, with Off and Connecting both giving the waiting
    // text.
    const Case cases[] = {
        {Privacy::PrivateArea, ShareStatus::Deleting, LiveState::Live, "プライベートエリア"},
        {Privacy::LocalPage, ShareStatus::Standby, LiveState::Live, "ローカルページ（共有しない）"},
        {Privacy::Shared, ShareStatus::Standby, LiveState::Off, "情報共有待機中"},
        {Privacy::Shared, ShareStatus::Standby, LiveState::Connecting, "情報共有待機中"},
        {Privacy::Shared, ShareStatus::Standby, LiveState::Live, "共有中（ライブ）"},
        {Privacy::Shared, ShareStatus::Standby, LiveState::Polling, "情報共有待機中（ポーリング）"},
        {Privacy::Shared, ShareStatus::Searching, LiveState::Live, "検索中・・・"},
        {Privacy::Shared, ShareStatus::Downloading, LiveState::Off, "ダウンロード中・・・"},
        {Privacy::Shared, ShareStatus::Committing, LiveState::Polling, "コミット中・・・"},
        {Privacy::Shared, ShareStatus::Deleting, LiveState::Off, "削除中・・・・"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(texts::share_pane(c.privacy, c.status, c.live), c.shown)
            << static_cast<int>(c.privacy) << " " << static_cast<int>(c.status) << " " << static_cast<int>(c.live);
    // The count appears in the Locked text; the other two cases pass 0.
    EXPECT_EQ(texts::width_pane(texts::WidthPane::Free, 0), "横幅フリー");
    EXPECT_EQ(texts::width_pane(texts::WidthPane::Anchored, 0), "横幅フリー（メモは文字に追従）");
    EXPECT_EQ(texts::width_pane(texts::WidthPane::Locked, 3), "横幅ロック（アンカーのないメモ 3 件）");
}

}  // namespace
