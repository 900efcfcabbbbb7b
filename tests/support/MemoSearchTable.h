#pragma once

// One table of memo text queries over a small set of pages, answered the same by every
// store that searches memo text (the index over a folder, the server end to end).
#include <memory>
#include <string>
#include <vector>

#include "foundation/util/ShiftJis.h"
#include "memo/MemoPackage.h"
#include "memo/StrokeObject.h"
#include "memo/TextBoxObject.h"

namespace testing_support::memo_search {

struct Page {
    std::string address;
    memo::Time time;
    std::vector<std::string> texts;  // UTF-8 lines joined by "\r\n"; one text box each
    std::string owner;               // UTF-8; "" for none
    bool stroke = false;             // a stroke instead of text boxes
};

// Shift_JIS as a text box (and a memo text query) holds it: characters it lacks as "&#N;",
// a typed "&#" as "&#38;#" so that it reads back as typed.
inline std::string stored(const std::string& utf8) {
    std::string escaped;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        escaped += utf8[i];
        if (utf8[i] == '&' && i + 1 < utf8.size() && utf8[i + 1] == '#') escaped += "#38;";
    }
    return tarn::to_sjis_with_references(escaped);
}

inline std::unique_ptr<memo::MemoPackage> package_of(const Page& page) {
    auto package = std::make_unique<memo::MemoPackage>();
    package->address = page.address;
    package->time = page.time;
    if (page.stroke) {
        auto stroke = std::make_unique<memo::StrokeObject>();
        stroke->points = {{0, 0}, {5, 5}};
        stroke->set_owner(stored(page.owner));
        package->add_object(std::move(stroke));
    }
    for (const std::string& text : page.texts) {
        auto box = std::make_unique<memo::TextBoxObject>();
        box->text = stored(text);
        box->set_owner(stored(page.owner));
        package->add_object(std::move(box));
    }
    return package;
}

inline const std::vector<Page>& pages() {
    static const std::vector<Page> all = {
        {"http://a.test/minutes", 100, {"議事録 2024\r\nＴＯＤＯ: 資料を送る"}, "山田"},
        {"http://b.test/todo", 200, {"todo list", "http://example.com/Link"}, "Ann"},
        {"http://c.test/refs", 300, {"smile 🙂 한국어 ok"}, "bob"},
        {"http://d.test/plain", 400, {"ask Bob about ab", "ｶﾞｲﾄﾞ"}, ""},
        {"http://e.test/drawn", 500, {}, "Carol", true},
        {"http://f.test/syntax", 600, {R"(say "hi" NEAR(x*) OR AND ^col: -y &#65;)"}, ""},
        {"http://g.test/empty", 700, {}, ""},  // no object: never found
    };
    return all;
}

struct Case {
    const char* query;
    bool authors;
    std::vector<std::string> found;  // addresses, in order
};

inline const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"議事録", false, {"http://a.test/minutes"}},                          // three Japanese characters
        {"議事", false, {"http://a.test/minutes"}},                            // two: below the trigram index
        {"資料を送る", false, {"http://a.test/minutes"}},                      // five
        {"ＴＯＤＯ", false, {"http://b.test/todo", "http://a.test/minutes"}},  // full width
        {"ToDo", false, {"http://b.test/todo", "http://a.test/minutes"}},      // mixed case
        {"example.com/link", false, {"http://b.test/todo"}},                   // a link line
        {"🙂", false, {"http://c.test/refs"}},                               // stored as &#128578;
        {"한국어", false, {"http://c.test/refs"}},                             // stored as references
        {"&#128578;", false, {}},                    // a reference is not its own text
        {"ガイド", false, {"http://d.test/plain"}},  // half-width kana compose
        {"山田", false, {}},                         // author names only when asked
        {"山田", true, {"http://a.test/minutes"}},
        {"ａｎｎ", true, {"http://b.test/todo"}},
        {"carol", true, {"http://e.test/drawn"}},                      // a page without text
        {"bob", true, {"http://d.test/plain", "http://c.test/refs"}},  // text before author
        {"ab", false, {"http://d.test/plain"}},
        {R"("hi" NEAR(x*)", false, {"http://f.test/syntax"}},  // FTS syntax is text
        {R"(OR AND ^col: -y)", false, {"http://f.test/syntax"}},
        {R"(")", false, {"http://f.test/syntax"}},
        {"*", false, {"http://f.test/syntax"}},
        {R"(" OR "a)", false, {}},
        {"gone", false, {}},  // deleted below
        {"", true, {}},
        {"nothing like it", true, {}},
    };
    return all;
}

// A page whose memos were deleted after it had text: its package is emptied, and "gone"
// finds nothing.
inline Page deleted_page(bool emptied) {
    if (emptied) return {"http://h.test/deleted", 900, {}, ""};
    return {"http://h.test/deleted", 800, {"gone"}, ""};
}

}  // namespace testing_support::memo_search
