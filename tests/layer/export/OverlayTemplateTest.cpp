/*
 * Checks the values put into an overlay page for a picture size, the replacement of placeholder
 * text in a template string, and the writing of an overlay file from a template file, including
 * long lines and refused inputs.
 */
#include <gtest/gtest.h>

#include <string>

#include "layer/export/OverlayTemplate.h"
#include "support/TempDir.h"

using layer::OverlayValues;

using testing_support::read_file_bytes;
using testing_support::write_file_bytes;

// For a 320 x 100 picture the width stays 320 while the height comes out as 200; a zero width
// yields no values at all.
TEST(OverlayTemplate, ValuesOfASelectedArea) {
    const std::optional<OverlayValues> values = OverlayValues::for_picture(320, 100, 0);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->width, 320);
    EXPECT_EQ(values->height, 200);
    EXPECT_EQ(values->margin_offset_y, 0);
    EXPECT_FALSE(OverlayValues::for_picture(0, 100, 0));
}

TEST(OverlayTemplate, ReplacesEveryPlaceholderAndKeepsTheRest) {
    // Aggregate order is width, height, margin offset: the cases below turn WIDTH into 320, HEIGHT
    // into 200 and MARGINOFFSET_Y into 15.
    const OverlayValues values{320, 200, 15};
    const struct {
        std::string text, expected;
    } cases[] = {
        {"<img width=\"--**//WIDTH//**--\" height=\"--**//HEIGHT//**--\">",
         "<img width=\"320\" height=\"200\">"},
        {"top:--**//MARGINOFFSET_Y//**--px;--**//MARGINOFFSET_Y//**--", "top:15px;15"},
        {"--**//WIDTH//**----**//WIDTH//**--", "320320"},
        {"--**//WIDTH//*--", "--**//WIDTH//*--"},  // not quite a placeholder
        {"a\r\nb\n\nc", "a\r\nb\n\nc"},            // line ends as they were
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(layer::fill_overlay_template(c.text, values), c.expected) << c.text;
}

TEST(OverlayTemplate, ALongLineLosesNothingAndKeepsPlaceholdersAcrossReadBoundaries) {
    testing_support::TempDir dir;
    // Placeholders straddling every 4096-byte boundary of a long line, and one at its end.
    std::string line;
    std::string expected;
    for (int i = 0; i < 6; ++i) {
        // The first pad is 4088 bytes, so the first placeholder begins 8 bytes before offset 4096;
        // the i % 3 term makes later pads 1 or 2 bytes shorter, shifting where each placeholder
        // falls.
        const std::string pad(4096 - 8 - (i % 3), 'x');
        line += pad + std::string(layer::kHeightPlaceholder);
        expected += pad + "200";
    }
    // The last line has no newline after it, so the end of the file must also come through
    // unchanged.
    write_file_bytes(dir.file("overlaysrc.html"), line + "\n<p>end</p>");
    ASSERT_TRUE(
        layer::write_overlay_page(dir.file("overlaysrc.html"), dir.file("overlay.html"), {320, 200, 0}));
    EXPECT_EQ(read_file_bytes(dir.file("overlay.html")), expected + "\n<p>end</p>");
}

TEST(OverlayTemplate, AMissingOrOversizedTemplateLeavesTheOldPage) {
    testing_support::TempDir dir;
    write_file_bytes(dir.file("overlay.html"), "old");
    EXPECT_FALSE(layer::write_overlay_page(dir.file("missing.html"), dir.file("overlay.html"), {1, 1, 0}));
    write_file_bytes(dir.file("huge.html"), std::string(layer::kMaxTemplateBytes + 1, 'a'));
    EXPECT_FALSE(layer::write_overlay_page(dir.file("huge.html"), dir.file("overlay.html"), {1, 1, 0}));
    // Neither refused template replaced the page written before.
    EXPECT_EQ(read_file_bytes(dir.file("overlay.html")), "old");
}
