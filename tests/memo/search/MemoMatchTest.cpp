// The lines a result list shows for a page found by memo text: which lines match (the
// index's rule), which characters of the shown line are marked, and how a long line is cut.
#include <gtest/gtest.h>

#include "memo/search/MemoMatch.h"
#include "support/MemoSearchTable.h"

using memo::MemoMatch;
using testing_support::memo_search::package_of;

namespace {

// The shown text with the marked part in [brackets].
std::string marked(const MemoMatch& match) {
    std::string text = match.text;
    if (match.mark_end > match.mark_begin) {
        text.insert(match.mark_end, "]");
        text.insert(match.mark_begin, "[");
    }
    return text;
}

std::vector<std::string> shown(const std::string& text, const std::string& query, bool authors = false,
                               const std::string& owner = "") {
    const auto package = package_of({"http://m.test/", 1, {text}, owner});
    std::vector<std::string> lines;
    for (const MemoMatch& match : memo::memo_matches(*package, query, authors, 10))
        lines.push_back((match.author ? "author " : "") + marked(match));
    return lines;
}

}  // namespace

TEST(MemoMatch, MarksTheShownCharactersThatMatch) {
    const std::string a60(60, 'a');
    const std::string b60(60, 'b');
    struct Case {
        const char* what;
        std::string text;
        std::string query;
        std::vector<std::string> lines;
    } cases[] = {
        {"Japanese", "議事録 2024", "議事録", {"[議事録] 2024"}},
        {"full width", "ＴＯＤＯ: 資料を送る", "todo", {"[ＴＯＤＯ]: 資料を送る"}},
        {"mixed case", "Meeting Notes", "ng no", {"Meeti[ng No]tes"}},
        {"half-width kana", "ｶﾞｲﾄﾞを読む", "ガイド", {"[ｶﾞｲﾄﾞ]を読む"}},
        {"half of a composed kana", "ｶﾞｲﾄﾞ", "ガ", {"[ｶﾞ]ｲﾄﾞ"}},
        {"a fold that grows", "Straße 5", "STRASSE", {"[Straße] 5"}},
        {"part of one character", "㍿の件", "式会", {"[㍿]の件"}},
        {"references", "smile 🙂 한국어 ok", "한국어", {"smile 🙂 [한국어] ok"}},
        {"a typed reference", "&#65; is A", "&#65;", {"[&#65;] is A"}},
        {"every line", "one\r\ntwo\r\nsome one", "ONE", {"[one]", "some [one]"}},
        {"no match", "議事録", "議事録x", {}},
        {"empty query", "議事録", "", {}},
        // A narrow list shows the match: the line starts a little before it, at a word.
        {"a match far in", "Meeting notes: TODO send the slides", "todo", {"…notes: [TODO] send the slides"}},
        {"a long line is cut around the match", a60 + "needle" + b60, "needle",
         {"…" + std::string(8, 'a') + "[needle]" + std::string(46, 'b') + "…"}},
        {"a match at the start of a long line", "needle" + b60, "needle", {"[needle]" + std::string(54, 'b') + "…"}},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(c.text, c.query), c.lines) << c.what;
}

TEST(MemoMatch, AuthorNamesMatchOnlyWhenAskedAndOnce) {
    EXPECT_EQ(shown("memo", "山田", false, "山田太郎"), std::vector<std::string>{});
    EXPECT_EQ(shown("memo", "山田", true, "山田太郎"), std::vector<std::string>{"author [山田]太郎"});
    // Two boxes by one author: the name once, after the lines.
    auto package = package_of({"http://m.test/", 1, {"ann's note", "more"}, "Ann"});
    const auto matches = memo::memo_matches(*package, "ann", true, 10);
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_FALSE(matches[0].author);
    EXPECT_EQ(matches[0].object, package->object_at(0)->id());
    EXPECT_TRUE(matches[1].author);
    EXPECT_EQ(matches[1].text, "Ann");
    EXPECT_EQ(matches[1].object, package->object_at(0)->id());
    EXPECT_EQ(memo::memo_matches(*package, "ann", true, 1).size(), 1u) << "at most what was asked";
}
