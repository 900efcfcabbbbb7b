/*
 * Tests text box drawing, link detection and font mapping, rendering through the fixture's Scene
 * into tiles and reading pixels back. The painting tests cover the text inset, the background
 * opacity and round corners, the balloon tail, and clipping of text to the body. TextLayout
 * supplies the line rectangles that link_at and the underline check depend on. Font tests convert
 * a LogFont into a Pango description with a Japanese fallback face.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "layer/render/TextBoxRenderer.h"
#include "layer/render/TextLayout.h"

using namespace render_fixture;
using layer::Box;

namespace {

// A 160 x 80 tile at the origin holds every box used below.
const Box kArea = Box::sized(0, 0, 160, 80);

TEST(TextBoxPainting, TransparencyZeroDrawsOnlyTheText) {
    Scene scene;
    memo::TextBoxObject box = text_box({10, 10, 150, 70}, "Memo", 0);
    box.text_color = kBlue;
    box.background_color = kGreen;
    scene.add(box);
    const tarn::RasterImage tile = scene.render(kArea);
    int text = 0;
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x) {
            const Rgba c = at(tile, x, y);
            // With transparency 0 only text has alpha, so any green would mean the background was
            // drawn. The text starts 8 pixels inside the box at 10, hence 18.
            if (c.a == 0) continue;
            ++text;
            EXPECT_EQ(c.g, 0) << "background colour at " << x << "," << y;
            EXPECT_GE(y, 18) << "text starts 8 pixels into the box";
            EXPECT_GE(x, 18);
        }
    EXPECT_GT(text, 20);
}

TEST(TextBoxPainting, BackgroundIsBlendedWithItsOpacityInsideRoundCorners) {
    Scene scene;
    // Opacity 182 gives a background alpha of about 181 at the centre. (10, 10) is cut by the
    // round corner, and (150, 40) lies on the exclusive right edge.
    memo::TextBoxObject box = text_box({10, 10, 150, 70}, "", 182);
    box.background_color = kGreen;
    scene.add(box);
    const tarn::RasterImage tile = scene.render(kArea);
    EXPECT_EQ(at(tile, 80, 40).g, 255);
    EXPECT_NEAR(at(tile, 80, 40).a, 181, 1);
    EXPECT_TRUE(transparent(tile, 10, 10)) << "the corner is round";
    EXPECT_TRUE(transparent(tile, 150, 40));
}

TEST(TextBoxPainting, BalloonHasATailBelowItsBody) {
    const memo::TextBoxObject balloon = text_box({0, 0, 100, 50}, "", 255, memo::TextBoxObject::kBalloon);
    // The balloon's body loses 10 pixels of height to the tail, so a 50-high box has a body bottom
    // of 40.
    EXPECT_EQ(layer::text_body(balloon), (Box{0, 0, 100, 40}));
    Scene scene;
    scene.add(balloon);
    const tarn::RasterImage tile = scene.render(kArea);
    // The tail runs from (60, 40) down to x = 80 at the bottom.
    EXPECT_GT(at(tile, 78, 46).a, 0);
    // (40, 46) lies left of the tail, below the body, and stays empty.
    EXPECT_TRUE(transparent(tile, 40, 46));
}

TEST(TextBoxPainting, TextIsCutAtTheBody) {
    Scene scene;
    // A 30 x 20 box with an over-long first line and more lines than fit; every pixel outside it
    // must stay transparent while some text is still painted.
    memo::TextBoxObject box = text_box({10, 10, 40, 30}, "WWWWWWWWWWWWWWWWWWWW\nsecond\nthird", 0);
    scene.add(box);
    const tarn::RasterImage tile = scene.render(kArea);
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x)
            if (!Box{10, 10, 40, 30}.contains(x, y)) {
                EXPECT_TRUE(transparent(tile, x, y)) << x << "," << y;
            }
    EXPECT_GT(painted_pixels(tile), 0);
}

TEST(TextBoxLinks, OnlyLinkLinesAreFollowedWhereTheyAreDrawn) {
    layer::TextLayout layout;
    const memo::TextBoxObject box = text_box({0, 0, 300, 200}, "plain words\nhttp://example.test/page", 0);
    // Lines are laid out 8 pixels inside the box and stacked without gaps, so the second top
    // equals the first bottom.
    const auto lines = layout.lines(box, 1000);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FALSE(lines[0].link);
    EXPECT_TRUE(lines[1].link);
    EXPECT_EQ(lines[0].rect.left, 8);
    EXPECT_EQ(lines[0].rect.top, 8);
    EXPECT_EQ(lines[1].rect.top, lines[0].rect.bottom);

    const auto centre = [](const Box& r) {
        return memo::Point{static_cast<std::int32_t>((r.left + r.right) / 2), static_cast<std::int32_t>((r.top + r.bottom) / 2)};
    };
    // link_at answers only for points inside a link line; a plain line or empty space in the box
    // gives nullopt.
    EXPECT_EQ(layer::link_at(box, centre(lines[1].rect), layout), "http://example.test/page");
    EXPECT_EQ(layer::link_at(box, centre(lines[0].rect), layout), std::nullopt);
    EXPECT_EQ(layer::link_at(box, {290, 190}, layout), std::nullopt);

    Scene scene;
    scene.add(box);
    const tarn::RasterImage tile = scene.render(Box::sized(0, 0, 320, 200));
    // The underline sits on the row at the link line's bottom and must cover every column of the
    // line.
    const std::int32_t underline = static_cast<std::int32_t>(lines[1].rect.bottom);
    for (std::int64_t x = lines[1].rect.left; x < lines[1].rect.right; ++x)
        EXPECT_GT(at(tile, static_cast<int>(x), underline).a, 0) << "link underlined at " << x;
}

TEST(TextBoxLinks, SchemesAreExactAndCaseSensitive) {
    // A link needs an exact lowercase scheme followed by a colon at the very start: "http:" alone
    // counts, while uppercase, a leading space, another scheme or a missing colon do not.
    for (const char* line : {"http:", "https://a", "ftp:x", "file:///tmp"}) EXPECT_TRUE(layer::is_link_line(line)) << line;
    for (const char* line : {"HTTP://a", " http://a", "mailto:a", "http"}) EXPECT_FALSE(layer::is_link_line(line)) << line;
}

TEST(TextBoxLines, EmptyPiecesAndCarriageReturnsAreDropped) {
    layer::TextLayout layout;
    // "one\r\n\r\n\ntwo\n" gives just two lines: carriage returns are removed and empty pieces are
    // dropped.
    const auto lines = layout.lines(text_box({0, 0, 300, 300}, "one\r\n\r\n\ntwo\n", 0), 1000);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "one");
    EXPECT_EQ(lines[1].text, "two");
}

TEST(FontMapping, LogicalFontBecomesAPangoFontWithJapaneseFallback) {
    memo::LogFont font;
    font.height = -20;
    font.weight = 700;
    font.italic = 1;
    font.set_face("No Such Face, Really");
    layer::FontDescriptionPtr d = layer::font_description(font);
    ASSERT_FALSE(layer::japanese_face().empty()) << "scripts/install-deps installs Japanese fonts";
    // The comma in the face name becomes a space, because Pango reads commas as family separators,
    // and the Japanese face is appended as a fallback. A height of -20 becomes an absolute size of
    // 20 * PANGO_SCALE.
    EXPECT_EQ(std::string(pango_font_description_get_family(d.get())), "No Such Face  Really," + layer::japanese_face());
    EXPECT_TRUE(pango_font_description_get_size_is_absolute(d.get()));
    EXPECT_EQ(pango_font_description_get_size(d.get()), 20 * PANGO_SCALE);
    EXPECT_EQ(pango_font_description_get_weight(d.get()), PANGO_WEIGHT_BOLD);
    EXPECT_EQ(pango_font_description_get_style(d.get()), PANGO_STYLE_ITALIC);

    // Out-of-range values are clamped: a height of 2^30 gives size 512, and weight -7 gives 100.
    font.height = 1 << 30;
    font.weight = -7;
    EXPECT_EQ(pango_font_description_get_size(layer::font_description(font).get()), 512 * PANGO_SCALE);
    EXPECT_EQ(pango_font_description_get_weight(layer::font_description(font).get()), 100);
}

TEST(FontMapping, JapaneseTextIsDrawnWhenTheFaceIsMissing) {
    Scene scene;
    // The text and face name are Shift_JIS bytes, and the face is not installed, so more than 50
    // pixels drawn means the fallback face rendered the text.
    memo::TextBoxObject box = text_box({0, 0, 150, 60}, "\x93\xfa\x96\x7b\x8c\xea", 0);  // 日本語
    box.font.set_face("\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e");       // a face Linux lacks
    scene.add(box);
    EXPECT_GT(painted_pixels(scene.render(Box::sized(0, 0, 150, 60))), 50);
}

}  // namespace
