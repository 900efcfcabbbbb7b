/*
 * Checks the page walk, a flat token list that parse_walk reads into a WalkedDocument. "D" opens a
 * document with its address, and "U" closes it. A "D" inside another document is a frame. "I",
 * "S", "L", "O" and "H" records add a picture, script, link, object or selection to the open
 * document. backup_addresses and selection_link_text then read addresses from the parsed tree.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "browser/backup/PageWalk.h"

using pelko::WalkedDocument;
using Tokens = std::vector<std::string>;

namespace {

// A walk expected to parse; a failure is reported and an empty document returned so the checks can
// go on.
WalkedDocument walk(const Tokens& tokens) {
    std::optional<WalkedDocument> page = pelko::parse_walk(tokens);
    EXPECT_TRUE(page.has_value());
    return page.value_or(WalkedDocument{});
}

}  // namespace

TEST(PageWalk, MalformedWalksAreRefused) {
    const Tokens cases[] = {
        {},
        {"D"},                               // no address
        {"D", "s://h/"},                     // never closed
        {"D", "s://h/", "L", "stylesheet"},  // a link without its href
        {"D", "s://h/", "X", "?", "U"},      // an unknown record
        {"D", "s://h/", "U", "U"},           // closed twice
        {"I", "s://h/a.gif"},                // no document
    };
    for (const Tokens& tokens : cases) EXPECT_FALSE(pelko::parse_walk(tokens).has_value()) << tokens.size();
    // Forty documents nested inside one another are refused, so nesting that deep is over the
    // parser's limit.
    Tokens deep;
    for (int i = 0; i < 40; ++i) deep.insert(deep.end(), {"D", "s://h/"});
    for (int i = 0; i < 40; ++i) deep.push_back("U");
    EXPECT_FALSE(pelko::parse_walk(deep).has_value());
}

// The document's address comes first, then its pictures, scripts, style sheets and object source,
// resolved against the document's address. A style sheet counts only if its rel is exactly
// "stylesheet" in any case. The object source comes from the last param named src, in any case.
// Each frame follows with its own addresses. Inline scripts, links without href, and anything in a
// frame with an empty address are left out.
TEST(PageWalk, BackupAddressesFollowTheDocumentThenItsFrames) {
    const WalkedDocument page = walk({
        "D",
        "s://h/d/p.html",
        "I",
        "s://h/d/img/a.gif",  // pictures come absolute
        "S",
        "js/x.js",
        "S",
        "",  // an inline script
        "L",
        "StyleSheet",
        "css/a.css",  // mixed case is a style sheet
        "L",
        "alternate stylesheet",
        "css/b.css",  // two words are not
        "L",
        "stylesheet",
        "",
        "O",
        "<param name=\"src\" value=\"one.swf\"><PARAM NAME=\"SRC\" VALUE=\"two.swf\"><param name=\"q\" "
        "value=\"z\">",
        "D",
        "s://h/d/f.html",
        "I",
        "s://h/d/f.gif",
        "U",
        "D",
        "",
        "I",
        "s://h/nothing.gif",
        "U",  // a frame without a document
        "U",
    });
    EXPECT_EQ(pelko::backup_addresses(page), (std::vector<std::string>{
                                                 "s://h/d/p.html",
                                                 "s://h/d/img/a.gif",
                                                 "s://h/d/js/x.js",
                                                 "s://h/d/css/a.css",
                                                 "s://h/d/two.swf",
                                                 "s://h/d/f.html",
                                                 "s://h/d/f.gif",
                                             }));
}

// Only a param named src gives a source. Its value may be quoted or bare, with references decoded.
// A src param without a value gives empty.
TEST(PageWalk, ObjectSource) {
    const struct {
        std::string html, source;
    } cases[] = {
        {"<param name=\"movie\" value=\"m.swf\">", ""},  // names no source
        {"<param name=\"src\" value=\"a b.swf\">", "a b.swf"},
        {"<param name=src value=bare.swf>", "bare.swf"},
        {"<param name=\"src\">", ""},
        {"<param name=\"src\" value=\"p?x=1&amp;y=2\">", "p?x=1&y=2"},
    };
    for (const auto& c : cases) EXPECT_EQ(pelko::object_source(c.html), c.source) << c.html;
}

// Each href in a selection is resolved against its own document's address and written on a line
// ending in CR LF, the page first, then its frames. Anchors without href and img tags give no
// line.
TEST(PageWalk, SelectionLinksOfThePageAndItsFramesOnePerLine) {
    const WalkedDocument page = walk({
        "D",
        "s://h/d/p.html",
        "H",
        "<a href=\"a.html\">A</a> and <img src=\"x.gif\"> <A HREF='t://o/b.html?x=1&amp;y=2'>B</A><a "
        "name=\"n\">",
        "D",
        "s://h/f/q.html",
        "H",
        "<p><a href=\"c.html\">C</a></p>",
        "U",
        "D",
        "s://h/f/r.html",
        "U",  // a frame without a selection
        "U",
    });
    EXPECT_EQ(pelko::selection_link_text(page),
              "s://h/d/a.html\r\nt://o/b.html?x=1&y=2\r\ns://h/f/c.html\r\n");
    EXPECT_EQ(pelko::selection_link_text(walk({"D", "s://h/", "H", "<b>no links</b>", "U"})), "");
}
