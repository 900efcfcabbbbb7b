/*
 * Checks `address_target`, which decides whether typed text opens as an address or becomes a
 * search through a template, and checks the built-in search templates. A search case expects the
 * template followed by the text with blanks turned into "+" and reserved or non-ASCII bytes
 * percent-encoded; text opened as an address keeps its bytes, trimmed of blanks around it.
 */
#include <gtest/gtest.h>

#include "browser/address/AddressInput.h"
#include "browser/address/SearchEngines.h"
#include "browser/app/StartupDefaults.h"

namespace pelko {
namespace {

// The expected search address is this template with the encoded words appended; `search` builds it
// from words that are already encoded.
constexpr const char kTemplate[] = "http://search.test/find?q=";

std::string search(const std::string& words) { return std::string(kTemplate) + words; }

// From the table: a blank between words, or a lone word with no dot or slash, searches; a dot or
// slash opens an address unless a blank or a non-ASCII byte is also present; localhost opens as an
// address; a leading "?" forces a search and is dropped. A double-byte character is encoded as a
// whole, so its second byte is never read as a blank or a reserved sign, and a lead byte left
// alone at the end is still encoded.
TEST(AddressInput, WhatATypedTextOpens) {
    const struct {
        const char* name;
        std::string text;
        std::string address;
        bool search;
    } cases[] = {
        {"two words", "a b", search("a+b"), true},
        {"a word with a dot", "example.test", "example.test", false},
        {"a word with a slash", "intranet/page", "intranet/page", false},
        {"a single word", "pelko", search("pelko"), true},
        {"plus and blank", "a+b c", search("a%2Bb+c"), true},
        {"one double-byte character", "\x82\xa0", search("%82%A0"), true},
        {"ampersand", "a&b", search("a%26b"), true},
        {"hash, percent, equals", "a#b%c=d", search("a%23b%25c%3Dd"), true},
        {"question mark first", "?www.example.test", search("www.example.test"), true},
        {"double-byte with a dot", "\x93\xfa\x96\x7b.jp", search("%93%FA%96%7B.jp"), true},
        {"blank after a dot", "example.test/a b", search("example.test%2Fa+b"), true},
        {"blank in front", " example.test", "example.test", false},
        {"localhost", "localhost", "localhost", false},
        {"about:blank inside", "xabout:blankx", "xabout:blankx", false},
        {"full-width blank between words", "\x93\xfa\x96\x7b\x81\x40\x8c\xea", search("%93%FA%96%7B+%8C%EA"),
         true},
        // 0x81 0x81 is one character; its second byte and the "@" after it are no blank.
        {"full-width equals and at sign", "\x81\x81@", search("%81%81%40"), true},
        {"full-width blanks at the end", "abc\x81\x40\x81\x40  ", search("abc"), true},
        {"half-width katakana", "\xb1\xb2", search("%B1%B2"), true},
        {"a lead byte at the end", "ab\x82", search("ab%82"), true},
        {"unreserved bytes", "A-z_0.9~", "A-z_0.9~", false},
        {"unreserved bytes as words", "?A-z_0.9~", search("A-z_0.9~"), true},
    };
    // Every case here must yield a target; an empty result is kept for text that holds nothing but
    // blanks, checked in the next test.
    for (const auto& c : cases) {
        const std::optional<AddressTarget> target = address_target(c.text, kTemplate);
        ASSERT_TRUE(target) << c.name;
        EXPECT_EQ(*target, (AddressTarget{c.address, c.search})) << c.name;
    }
}

// Empty text, half-width blanks, a full-width blank and a mix of both all open nothing.
TEST(AddressInput, NothingOpensForAnEmptyTextOrBlanks) {
    for (const std::string text : {"", "   ", "\x81\x40", " \x81\x40 "})
        EXPECT_FALSE(address_target(text, kTemplate));
}

// With an empty template no search can be made, so even text that would search, a leading "?"
// included, opens unchanged as an address.
TEST(AddressInput, WithoutATemplateEveryTextIsAnAddress) {
    for (const std::string text : {"a b", "?x.test", "pelko"}) {
        EXPECT_EQ(address_target(text, ""), (AddressTarget{text, false})) << text;
    }
}

// The default template is the first built-in one, and each of the first four starts with https and
// ends with its own path and query; only the two ends are compared, so the hosts are not pinned.
TEST(AddressInput, BuiltInTemplatesKeepTheirPathsAndTheDefaultIsTheFirst) {
    EXPECT_STREQ(kDefaultSearchTemplate, kSearchEngines[0].search_template);
    const char* paths[] = {"/search?hl=ja&lr=lang_ja&ie=SJIS&q=", "/web.jsp?from=Pelko&PT=Pelko&IE=sjis&MT=",
                           "/bin/search?p=", "/results.aspx?v=1&RS=CHECKED&CY=ja&FORM=MSNH&cp=932&q="};
    for (std::size_t i = 0; i < std::size(paths); ++i) {
        const std::string_view text = kSearchEngines[i].search_template;
        EXPECT_TRUE(text.ends_with(paths[i])) << text;
        EXPECT_TRUE(text.starts_with("https://")) << text;
    }
}

}  // namespace
}  // namespace pelko
