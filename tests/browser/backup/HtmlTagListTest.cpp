/*
 * Checks HtmlTagList, which cuts HTML into tags and text runs. Text runs have an empty name, and
 * tags keep their name as written, with "/" before an end tag. Attribute lookup ignores case and
 * decodes character references.
 */
#include <gtest/gtest.h>

#include <string>

#include "browser/backup/HtmlTagList.h"

using pelko::HtmlTagList;

TEST(HtmlTagList, CutsTagsAndTextRuns) {
    const HtmlTagList tags("x <A HREF=\"a.html\">link\n</A>  <img src=b.gif> tail");
    ASSERT_EQ(tags.count(), 5u);
    EXPECT_EQ(tags.at(0).name, "");  // "x "
    EXPECT_EQ(tags.at(1).name, "A");
    EXPECT_EQ(tags.at(1).value("href"), "a.html");  // names ignore case
    EXPECT_EQ(tags.at(2).name, "");                 // "link"
    EXPECT_EQ(tags.at(3).name, "/A");
    EXPECT_EQ(tags.at(4).value("SRC"), "b.gif");
}

// Quotes protect blanks, ">" and "=" inside a value. Numeric references become UTF-8, and an
// unknown named reference is kept as written. An attribute without a value and an absent one both
// give empty.
TEST(HtmlTagList, AttributeValuesAreReadQuoteAwareWithReferencesDecoded) {
    const struct {
        std::string html, attribute, value;
    } cases[] = {
        {R"(<a href="p?x=1&amp;y=2">)", "href", "p?x=1&y=2"},
        {R"(<a href='it is here.html'>)", "href", "it is here.html"},      // blanks inside quotes
        {R"(<a title="a > b" href="after.html">)", "href", "after.html"},  // ">" inside quotes
        {R"(<a title="x=y" href=bare.html>)", "title", "x=y"},             // "=" inside quotes
        {R"(<a href = "spaced.html">)", "href", "spaced.html"},
        {R"(<a href="&#x3042;&#12354;&lt;&quot;&unknown;">)", "href", "\xE3\x81\x82\xE3\x81\x82<\"&unknown;"},
        {R"(<a download href="d.zip">)", "href", "d.zip"},
        {R"(<a download href="d.zip">)", "download", ""},
        {R"(<a name="x">)", "href", ""},
    };
    for (const auto& c : cases) {
        const HtmlTagList tags(c.html);
        ASSERT_EQ(tags.count(), 1u) << c.html;
        EXPECT_EQ(tags.at(0).value(c.attribute), c.value) << c.html;
    }
}

// Text runs of only blanks and a final tag without its ">" are not counted.
TEST(HtmlTagList, UnfinishedTagsAndBlankRunsAreDropped) {
    EXPECT_EQ(HtmlTagList("   \n  <b>").count(), 1u);
    EXPECT_EQ(HtmlTagList("<b>text<a href=\"x").count(), 2u);
    EXPECT_EQ(HtmlTagList("").count(), 0u);
}
