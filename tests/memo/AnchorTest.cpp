// The anchor sub-chunk: its bytes as the format gives them, its bounds against hostile
// input, and its place in an object (kept whole, carried by copies and edits).
#include <gtest/gtest.h>

#include "foundation/stream/MemoryStream.h"
#include "memo/Anchor.h"
#include "memo/MemoPackage.h"
#include "memo/PrimitiveObject.h"
#include "memo/StrokeObject.h"
#include "support/ChunkBytes.h"

using namespace memo;
using namespace fixture;

namespace {

// Lays out one anchor point as the format's chunks: AQUO holds the exact text, prefix and suffix,
// APOS two unsigned values, AOFF an offset followed by a four-value element box, and APNT the
// recorded point.
std::string point_bytes(const std::string& exact) {
    return chunk("AQUO", str(exact) + str("before ") + str(" after")) + chunk("APOS", le32(120) + le32(126)) +
           chunk("AOFF", le32(3) + le32(static_cast<std::uint32_t>(-4)) + le32(10) + le32(20) + le32(300) +
                             le32(40)) +
           chunk("APNT", le32(200) + le32(310));
}

// A stroke's anchor as another writer would put it: both points, a frame, an unknown part.
const std::string kPayload = le32(1) + point_bytes("日本語の見出し") +
                             chunk("ACSS", str("body > p:nth-of-type(2)")) + chunk("AXYZ", "later") +
                             chunk("AEND", point_bytes("end")) +
                             chunk("AFRM", str("http://example.com/frame.html"));

// Serialises an object into memory so that its bytes can be compared with the input chunk byte for
// byte.
std::string object_bytes(const MemoObject& object) {
    tarn::MemoryStream out;
    object.write(out);
    return std::string(out.bytes());
}

}  // namespace

TEST(Anchor, ReadsEveryPartOfTheFormat) {
    const std::optional<Anchor> anchor = Anchor::read(kPayload);
    ASSERT_TRUE(anchor);
    ASSERT_TRUE(anchor->start.quote);
    EXPECT_EQ(anchor->start.quote->exact, "日本語の見出し");
    EXPECT_EQ(anchor->start.quote->prefix, "before ");
    EXPECT_EQ(anchor->start.quote->suffix, " after");
    // Both APOS values are read, in order, as a pair.
    EXPECT_EQ(anchor->start.position, (std::pair<std::uint32_t, std::uint32_t>{120, 126}));
    EXPECT_EQ(anchor->start.css, "body > p:nth-of-type(2)");
    EXPECT_TRUE(anchor->start.has_offset);
    // The second offset value, written unsigned, comes back as -4.
    EXPECT_EQ(anchor->start.offset, (Point{3, -4}));
    EXPECT_EQ(anchor->start.element, (AnchorBox{10, 20, 300, 40}));
    EXPECT_EQ(anchor->start.recorded, (Point{200, 310}));
    // The end point is read from the nested point chunks inside AEND.
    ASSERT_TRUE(anchor->end);
    EXPECT_EQ(anchor->end->quote->exact, "end");
    EXPECT_EQ(anchor->frame, "http://example.com/frame.html");

    // Written again it reads back the same (the unknown part is not this reader's to keep:
    // the object keeps the bytes it read until the layer records a new anchor).
    EXPECT_EQ(Anchor::read(anchor->write()), anchor);
}

TEST(Anchor, RefusesWhatItCannotTrust) {
    // A valid quote with empty prefix and suffix, shared by the cases that test other parts.
    const std::string quote = chunk("AQUO", str("words") + str("") + str(""));
    const struct {
        const char* name;
        std::string payload;
    } cases[] = {
        {"empty", ""},
        {"version 2", le32(2) + quote},
        {"nothing to find", le32(1) + chunk("APOS", le32(1) + le32(2))},
        {"an empty quote", le32(1) + chunk("AQUO", str("") + str("") + str(""))},
        {"a quote of 65 characters", le32(1) + chunk("AQUO", str(std::string(65, 'a')) + str("") + str(""))},
        {"a context of 33 characters",
         le32(1) + chunk("AQUO", str("a") + str(std::string(33, 'b')) + str(""))},
        {"a string past its chunk", le32(1) + chunk("AQUO", le32(1000) + "abc")},
        {"a chunk past the payload", le32(1) + "AQUO" + le32(4000) + "abc"},
        {"broken UTF-8", le32(1) + chunk("AQUO", str("ab\xC3") + str("") + str(""))},
        {"an overlong form", le32(1) + chunk("AQUO", str("\xC0\xAF") + str("") + str(""))},
        {"a cut position", le32(1) + quote + chunk("APOS", le32(1))},
        {"a position running backwards", le32(1) + quote + chunk("APOS", le32(9) + le32(2))},
        {"a cut offset", le32(1) + quote + chunk("AOFF", le32(1) + le32(2))},
        {"a nested end", le32(1) + quote + chunk("AEND", quote + chunk("AEND", quote))},
        {"two ends", le32(1) + quote + chunk("AEND", quote) + chunk("AEND", quote)},
        {"an end with nothing to find", le32(1) + quote + chunk("AEND", chunk("APOS", le32(0) + le32(1)))},
        {"a CSS path of 2049 bytes", le32(1) + chunk("ACSS", str(std::string(2049, 'p')))},
        {"a payload of 16 KiB and more", le32(1) + quote + chunk("ZZZZ", std::string(16384, 'z'))},
    };
    // Every case must refuse the whole anchor; the streamed name tells which case failed.
    for (const auto& c : cases) EXPECT_FALSE(Anchor::read(c.payload)) << c.name;
    // Within the bounds: 64 characters of four bytes each.
    std::string widest;
    // 64 copies of a four-byte character give 256 bytes but 64 characters: the quote's bound
    // counts characters, and 65 single-byte characters are already refused.
    for (int i = 0; i < 64; ++i) widest += "\xF0\x9F\x98\x80";
    EXPECT_TRUE(Anchor::read(le32(1) + chunk("AQUO", str(widest) + str("") + str(""))));
    // A CSS path alone is enough for a point: a point with only a position had nothing to find and
    // was refused.
    EXPECT_TRUE(Anchor::read(le32(1) + chunk("ACSS", str("img"))));
}

TEST(Anchor, AnObjectKeepsItsAnchorBytesThroughReadingWritingCopiesAndEdits) {
    // A stroke chunk carrying the anchor payload in an ANCH chunk after its other parts.
    const std::string stroke = chunk(
        "STRK", chunk("GUID", chunk("MBID", le32(1) + le32(2) + le32(3) + le32(4))) + chunk("TIME", le64(5)) +
                    chunk("OWNR", str("hana")) + chunk("LOCK", le32(0)) +
                    chunk("PNTS", le32(2) + le32(1) + le32(2) + le32(3) + le32(4)) + chunk("BOLD", le32(3)) +
                    chunk("TYPE", le32(0)) + chunk("COLR", le32(0)) + chunk("BCOL", le32(0)) +
                    chunk("ARRW", le32(0) + le32(0)) + chunk("ANCH", kPayload));
    StrokeObject object;
    tarn::MemoryStream in(stroke);
    ASSERT_TRUE(object.read(in));
    // The anchor bytes are kept exactly as read, unknown AXYZ chunk included.
    EXPECT_EQ(object.anchor_bytes(), kPayload);
    // Writing the object back gives the input stroke unchanged.
    EXPECT_EQ(object_bytes(object), stroke);
    EXPECT_TRUE(object.anchor());

    std::unique_ptr<MemoObject> copy = object.Clone();
    // Moving the copy leaves its anchor bytes as they were.
    copy->MoveBy(10, 10);
    EXPECT_EQ(copy->anchor_bytes(), kPayload);
    StrokeObject other;
    // CopyFrom carries the anchor bytes over as well.
    other.CopyFrom(object, true);
    EXPECT_EQ(other.anchor_bytes(), kPayload);

    // A malformed anchor is no anchor, and stays as it came.
    StrokeObject broken;
    // Version 7 followed by junk: Anchor::read refuses it, but the object still reads.
    const std::string bad = chunk("STRK", chunk("ANCH", le32(7) + "junk"));
    tarn::MemoryStream bad_in(bad);
    ASSERT_TRUE(broken.read(bad_in));
    EXPECT_TRUE(broken.has_anchor());
    EXPECT_FALSE(broken.anchor());
    // The refused anchor bytes are written back out unchanged.
    EXPECT_NE(object_bytes(broken).find(chunk("ANCH", le32(7) + "junk")), std::string::npos);
}

TEST(Anchor, ASetAnchorIsWrittenWithThePackage) {
    Anchor anchor;
    anchor.start.quote = AnchorQuote{"hello world", "", ""};
    // The position is optional, set here to the pair 4 and 15.
    anchor.start.position = {{4, 15}};
    anchor.start.has_offset = true;
    anchor.start.offset = {2, 3};
    auto box = std::make_unique<PrimitiveObject>();
    box->set_rect({1, 2, 30, 40});
    // Setting an anchor on an object is what makes the package write it.
    box->set_anchor(anchor);
    MemoPackage package;
    package.address = "http://example.com/";
    package.add_object(std::move(box));
    tarn::MemoryStream out;
    package.write(out);

    MemoPackage back;
    tarn::MemoryStream in(out.bytes());
    ASSERT_TRUE(back.read(in));
    ASSERT_EQ(back.object_count(), 1u);
    // The anchor read back from the package equals the one that was set.
    EXPECT_EQ(back.object_at(0)->anchor(), anchor);
}
