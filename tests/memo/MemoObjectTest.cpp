/*
 * Tests the memo object kinds: their exact chunk layout, reading them back, their geometry,
 * copying and cloning, and how they keep sub-chunks they do not understand. Expected bytes are
 * assembled with the fixture's chunk, le32, str and rect builders and compared with what an object
 * writes into a memory stream. The helpers below give every kind the same header fields, so the
 * header() bytes can be spliced into each expected chunk. subchunks cuts a written chunk into
 * pieces, so foreign sub-chunks can be placed between the known ones. ScopedClock fixes the time
 * stamped by edits.
 */
#include <gtest/gtest.h>

#include <set>

#include "support/ChunkBytes.h"
#include "foundation/stream/Coding.h"
#include "memo/EffectObject.h"
#include "memo/MemoPackage.h"
#include "memo/PhotoObject.h"
#include "memo/PrimitiveObject.h"
#include "memo/StampObject.h"
#include "memo/StrokeObject.h"
#include "memo/TextBoxObject.h"

using namespace memo;
using namespace fixture;

namespace {

// Shared by header() and with_header(), so an object built in code and the bytes built by hand
// carry the same id and time.
const ObjectId kId(1, 2, 3, 4);
constexpr Time kTime = 1700000000;

// The header sub-chunks in the order every kind writes them: GUID wrapping MBID with the four id
// words, TIME as 64 bits, OWNR as a string, LOCK as a 32-bit flag.
std::string header(bool locked = true) {
    return chunk("GUID", chunk("MBID", le32(1) + le32(2) + le32(3) + le32(4))) + chunk("TIME", le64(kTime)) +
           chunk("OWNR", str("taro")) + chunk("LOCK", le32(locked ? 1 : 0));
}

// A default object of the kind with the header fields set to exactly what header(true) encodes.
template <typename Kind>
Kind with_header() {
    Kind object;
    object.set_id(kId);
    object.set_time(kTime);
    object.set_owner("taro");
    object.set_locked(true);
    return object;
}

// Writes the object into a fresh memory stream and returns everything written.
std::string bytes_of(const MemoObject& object) {
    tarn::MemoryStream out;
    object.write(out);
    return std::string(out.bytes());
}

// `count` sub-chunks of a chunk's payload (by default all the rest), after the first `skip`.
std::string subchunks(const std::string& chunk_bytes, std::size_t skip, std::size_t count = SIZE_MAX) {
    // Each chunk is a 4-byte tag, a 32-bit length at offset 4, then the payload, so both cursors
    // start past the outer chunk's 8 header bytes. For example, subchunks(known, 0, 1) stops after
    // the first sub-chunk (GUID), and subchunks(known, 1) runs from the second to the end. The
    // loop ends once no full 8-byte header is left.
    std::size_t at = 8, begin = 8;
    for (std::size_t index = 0; at + 8 <= chunk_bytes.size(); ++index) {
        if (index == skip) begin = at;
        if (index >= skip && index - skip == count) break;
        at += 8 + tarn::get_u32(reinterpret_cast<const std::uint8_t*>(chunk_bytes.data() + at + 4));
    }
    return chunk_bytes.substr(begin, at - begin);
}

// A refused read is recorded as a non-fatal failure, and the object is returned either way.
template <typename Kind>
Kind read_as(const std::string& bytes) {
    Kind object;
    tarn::MemoryStream in(bytes);
    EXPECT_TRUE(object.read(in));
    return object;
}

}  // namespace

// A default id is null. Each of 100 generated ids is non-null, has 4 in bits 20 to 23 of word 1,
// and differs from all the others, which the set size confirms.
TEST(ObjectId, NewIdsAreRandomVersion4AndNeverNull) {
    EXPECT_TRUE(ObjectId().is_null());
    std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>> seen;
    for (int i = 0; i < 100; ++i) {
        ObjectId id = ObjectId::generate();
        EXPECT_FALSE(id.is_null());
        EXPECT_EQ((id.word(1) >> 20) & 0xF, 4u) << "version nibble of byte 6";
        seen.insert({id.word(0), id.word(1), id.word(2), id.word(3)});
    }
    EXPECT_EQ(seen.size(), 100u);
}

// Each kind writes its own tag, the shared header, then its own sub-chunks in a fixed order.
// Fields a test leaves unset still appear with their default values.
TEST(MemoObjectFormat, EachKindHasItsPinnedLayout) {
    auto stroke = with_header<StrokeObject>();
    stroke.points = {{1, 2}, {-3, 4}};
    stroke.width = 5;
    stroke.style = StrokeObject::kOutlined;
    stroke.arrow_end = true;
    stroke.color = 0x0000FF;
    stroke.border_color = 0x123456;
    // PNTS is a count followed by x,y pairs, with -3 stored as its 32-bit two's complement.
    // kOutlined is written as TYPE 1. ARRW holds two words, and with only arrow_end set they are 0
    // then 1.
    EXPECT_EQ(bytes_of(stroke),
              chunk("STRK", header() + chunk("PNTS", le32(2) + le32(1) + le32(2) + le32(static_cast<std::uint32_t>(-3)) + le32(4)) +
                                chunk("BOLD", le32(5)) + chunk("TYPE", le32(1)) + chunk("COLR", le32(0xFF)) +
                                chunk("BCOL", le32(0x123456)) + chunk("ARRW", le32(0) + le32(1))));

    auto text = with_header<TextBoxObject>();
    text.text = "a\nhttp://x";
    text.set_rect({10, 20, 110, 70});
    text.font.height = -16;
    text.font.weight = 700;
    text.font.italic = 1;
    text.font.set_face("Gothic");
    // The FONT record is 60 bytes: height, three zero words and weight (20 bytes), 8 bytes
    // starting with the italic flag, then the face name padded with zeros to 32 bytes (6 + 26).
    std::string font = le32(static_cast<std::uint32_t>(-16)) + le32(0) + le32(0) + le32(0) + le32(700) +
                       std::string("\x01\0\0\0\0\0\0\0", 8) + "Gothic" + std::string(26, '\0');
    ASSERT_EQ(font.size(), 60u);
    // SHAP and COLR are never set here, so their bytes are the text box's defaults. COLR holds two
    // words and one more byte.
    EXPECT_EQ(bytes_of(text), chunk("TBOX", header() + chunk("TEXT", str("a\nhttp://x")) + chunk("RECT", rect(10, 20, 110, 70)) +
                                                chunk("FONT", font) + chunk("SHAP", le32(0)) +
                                                chunk("COLR", le32(0) + le32(0xC8FFC8) + "\xB6")));

    auto stamp = with_header<StampObject>();
    stamp.name = "ok.tga";
    stamp.set_rect({0, 0, 32, 32});
    EXPECT_EQ(bytes_of(stamp), chunk("STAM", header() + chunk("NAME", str("ok.tga")) + chunk("RECT", rect(0, 0, 32, 32))));

    auto shape = with_header<PrimitiveObject>();
    shape.shape = PrimitiveObject::kEllipse;
    shape.set_rect({1, 1, 9, 9});
    // kEllipse is written as TYPE 1. BOLD and COLR are the primitive's defaults.
    EXPECT_EQ(bytes_of(shape), chunk("PRIM", header() + chunk("TYPE", le32(1)) + chunk("RECT", rect(1, 1, 9, 9)) +
                                                 chunk("BOLD", le32(1)) +
                                                 chunk("COLR", le32(0x00BFFF) + le32(0xB6ECFF) + "\xB6")));

    auto effect = with_header<EffectObject>();
    effect.operation = EffectObject::kBlur;
    effect.area = EffectObject::kEllipseArea;
    effect.set_rect({5, 6, 7, 8});
    // SHAP carries the area (kEllipseArea as 1) and OPER the operation (kBlur as 2), both before
    // RECT.
    EXPECT_EQ(bytes_of(effect),
              chunk("EFFE", header() + chunk("SHAP", le32(1)) + chunk("OPER", le32(2)) + chunk("RECT", rect(5, 6, 7, 8))));

    auto photo = with_header<PhotoObject>();  // no picture: only the rectangle follows
    photo.set_rect({0, 0, 4, 4});
    EXPECT_EQ(bytes_of(photo), chunk("PHOT", header() + chunk("RECT", rect(0, 0, 4, 4))));
}

// Reading overwrites only the fields whose sub-chunks are present. Width becomes 3, and both
// arrows stay true because there is no ARRW. The unknown ZZZZ does not make the read fail.
TEST(MemoObjectFormat, ReadingKeepsAttributesOfMissingSubchunks) {
    StrokeObject stroke;
    stroke.arrow_start = stroke.arrow_end = true;
    stroke.width = 9;
    tarn::MemoryStream in(chunk("STRK", chunk("BOLD", le32(3)) + chunk("ZZZZ", "future")));
    ASSERT_TRUE(stroke.read(in));
    EXPECT_EQ(stroke.width, 3);
    EXPECT_TRUE(stroke.arrow_start);
    EXPECT_TRUE(stroke.arrow_end);

    // A chunk of another kind is consumed and refused.
    tarn::MemoryStream other(chunk("TBOX", "") + chunk("STRK", ""));
    // The TBOX chunk is consumed even though it is refused, so the next read starts at STRK and
    // succeeds.
    EXPECT_FALSE(stroke.read(other));
    EXPECT_TRUE(stroke.read(other));
}

// 0x20000000 points at 8 bytes each would need 2^32 bytes of payload, and only 8 follow. The read
// fails and leaves no points at all, not even the ones that were present.
TEST(MemoObjectFormat, PointCountLargerThanItsPayloadIsRefused) {
    StrokeObject stroke;
    tarn::MemoryStream in(chunk("STRK", chunk("PNTS", le32(0x20000000) + le32(1) + le32(2))));
    EXPECT_FALSE(stroke.read(in));
    EXPECT_TRUE(stroke.points.empty());
}

// Width 2 around a single point gives a margin of 5 on each side (45 to 55).
TEST(MemoObjectGeometry, StrokeBoundsAndHits) {
    StrokeObject one;
    one.points = {{50, 60}};
    one.width = 2;
    EXPECT_EQ(one.GetBounds(), (Rect{45, 55, 55, 65}));
    EXPECT_FALSE(one.HitTest({50, 60})) << "a single point is never hit";

    StrokeObject low;
    low.points = {{20000, 20000}, {20010, 20000}};
    low.width = 1;
    // Width 1 gives a margin of 4 (20000 - 4 = 19996, 20010 + 4 = 20014). Setting arrow_start
    // widens it to 12 (19988, 20022).
    EXPECT_EQ(low.GetBounds(), (Rect{19996, 19996, 20014, 20004})) << "from the first point, on any page length";
    low.arrow_start = true;
    EXPECT_EQ(low.GetBounds(), (Rect{19988, 19988, 20022, 20012}));
    low.width = 1 << 30;
    // Instead of overflowing, the bounds clamp to the full 32-bit range.
    EXPECT_EQ(low.GetBounds(), (Rect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX})) << "a hostile width saturates";

    StrokeObject line;
    line.points = {{0, 0}, {100, 0}};
    line.width = 3;
    // For the segment (0,0) to (100,0) at width 3, hits reach distance 4 and stop before 5, beyond
    // the ends as well. (102,3) is about 3.6 from the end and hits. (104,4) is about 5.7 from the
    // end and misses, so the test is not a plain rectangle around the points.
    struct Case {
        Point p;
        bool hit;
    } cases[] = {{{50, 4}, true}, {{50, 5}, false}, {{-4, 0}, true}, {{104, 0}, true}, {{102, 3}, true}, {{104, 4}, false}};
    for (const Case& c : cases) EXPECT_EQ(line.HitTest(c.p), c.hit) << c.p.x << "," << c.p.y;
}

// The clock returns 1234 while the test runs. Shrinking the 200 x 100 box by 500 stops at 2 x 2,
// keeping its top-left corner.
TEST(MemoObjectGeometry, MoveAndResizeStampTheTime) {
    ScopedClock clock([] { return Time{1234}; });
    TextBoxObject box;
    box.set_rect({100, 100, 300, 200});
    box.ResizeBy(-500, -500);
    EXPECT_EQ(box.rect(), (Rect{100, 100, 102, 102}));
    EXPECT_EQ(box.time(), 1234);
    box.MoveBy(-10, 5);
    // MoveBy shifts both corners by (-10, 5). In the hit tests that follow, the left edge counts
    // and the right edge does not.
    EXPECT_EQ(box.rect(), (Rect{90, 105, 92, 107}));
    EXPECT_TRUE(box.HitTest({90, 105}));
    EXPECT_FALSE(box.HitTest({92, 105})) << "right edge is exclusive";

    // A stroke cannot be resized: ResizeBy leaves its points alone but still stamps the time.
    StrokeObject stroke;
    stroke.points = {{1, 1}, {2, 2}};
    stroke.ResizeBy(50, 50);
    EXPECT_EQ(stroke.points[1], (Point{2, 2}));
    EXPECT_EQ(stroke.time(), 1234);
    EXPECT_FALSE(stroke.IsResizable());
    EXPECT_TRUE(box.IsResizable());
}

// With false, CopyFrom takes the text and the header fields but keeps the target's rectangle. With
// true, it takes the rectangle too.
TEST(MemoObjectCopy, CopyFromTakesHeaderAndKeepsOrTakesTheRectangle) {
    auto source = with_header<TextBoxObject>();
    source.text = "new";
    source.set_rect({1, 2, 3, 4});
    TextBoxObject target;
    target.set_rect({10, 20, 30, 40});
    ASSERT_TRUE(target.CopyFrom(source, false));
    EXPECT_EQ(target.text, "new");
    EXPECT_EQ(target.rect(), (Rect{10, 20, 30, 40}));
    EXPECT_EQ(target.time(), kTime);
    EXPECT_EQ(target.owner(), "taro");
    EXPECT_TRUE(target.locked());
    ASSERT_TRUE(target.CopyFrom(source, true));
    EXPECT_EQ(target.rect(), (Rect{1, 2, 3, 4}));

    PrimitiveObject shape;
    // A source of another kind makes CopyFrom return false and leaves the target as it was.
    EXPECT_FALSE(target.CopyFrom(shape, true));
    EXPECT_EQ(target.text, "new") << "another kind changes nothing";

    // A clone keeps the id and reports the text box's type code.
    auto clone = source.Clone();
    EXPECT_EQ(clone->id(), kId);
    EXPECT_EQ(clone->TypeId(), kTextBox);
    EXPECT_EQ(clone->PanelId(), 2);
}

// What a newer program adds to an object must survive this one: kept in their order after
// the kind's own sub-chunks, whichever kind, also when the tag means something under
// another parent.
TEST(MemoObjectUnknownParts, KeptInOrderAfterTheKindsOwnSubchunks) {
    // Covers every type code from kStroke to kEffect, each created empty by the package factory.
    for (std::uint32_t type = kStroke; type <= kEffect; ++type) {
        std::unique_ptr<MemoObject> object = MemoPackage::create_object(type);
        object->set_id(kId);
        object->set_time(kTime);
        std::string known = bytes_of(*object);
        // The first 4 written bytes are the kind's own tag, reused to wrap the mixed sub-chunks.
        std::string tag = known.substr(0, 4);
        // A stroke does not read "TEXT", the others do not read "PNTS".
        std::string foreign = chunk(type == kStroke ? "TEXT" : "PNTS", le32(1) + "xyzw");
        std::string empty = chunk("ZZ00", "");
        std::string late = chunk("ZZ01", std::string("\0\xFF\0", 3));
        // Before the header, between header sub-chunks, and after the kind's own.
        std::string mixed = chunk(tag.c_str(), foreign + subchunks(known, 0, 1) + empty + subchunks(known, 1) + late);

        std::unique_ptr<MemoObject> back = MemoPackage::create_object(type);
        tarn::MemoryStream in(mixed);
        ASSERT_TRUE(back->read(in)) << tag;
        // Unknown sub-chunks are kept in the order read, wherever they sat among the known ones.
        EXPECT_EQ(back->unknown_chunks().bytes(), foreign + empty + late) << tag;
        // On writing, the kind's own sub-chunks come first and the unknown ones follow unchanged.
        // The id is still read from the header that was split around ZZ00.
        EXPECT_EQ(bytes_of(*back), chunk(tag.c_str(), subchunks(known, 0) + foreign + empty + late)) << tag;
        EXPECT_EQ(back->id(), kId) << tag;

        // Read again, the object holds the unknown sub-chunks of the last chunk only.
        tarn::MemoryStream again(bytes_of(*back));
        ASSERT_TRUE(back->read(again));
        EXPECT_EQ(back->unknown_chunks().bytes(), foreign + empty + late) << tag;
        tarn::MemoryStream plain(known);
        // Reading a chunk without unknown sub-chunks replaces the kept ones with none.
        ASSERT_TRUE(back->read(plain));
        EXPECT_TRUE(back->unknown_chunks().empty()) << tag;
    }
}

// They describe the object, not its geometry or content: copies and every edit keep them.
TEST(MemoObjectUnknownParts, ClonesCopiesAndEditsKeepThem) {
    // XTRA is unknown to both kinds. Moving, resizing, editing the text and appending a point all
    // leave it in place, still written at the end, and Clone carries it over.
    ScopedClock clock([] { return Time{1234}; });
    const std::string extra = chunk("XTRA", "pressure");
    auto box = read_as<TextBoxObject>(chunk("TBOX", header() + chunk("RECT", rect(0, 0, 10, 10)) + extra));
    auto stroke = read_as<StrokeObject>(chunk("STRK", header() + chunk("PNTS", le32(1) + le32(1) + le32(1)) + extra));
    box.MoveBy(5, 5);
    box.ResizeBy(20, 20);
    box.text = "edited";
    stroke.MoveBy(3, 3);
    stroke.points.push_back({9, 9});
    for (const MemoObject* edited : {static_cast<const MemoObject*>(&box), static_cast<const MemoObject*>(&stroke)}) {
        EXPECT_EQ(edited->unknown_chunks().bytes(), extra);
        std::string written = bytes_of(*edited);
        EXPECT_EQ(written.substr(written.size() - extra.size()), extra) << "still written last";
        EXPECT_EQ(edited->Clone()->unknown_chunks().bytes(), extra);
    }
    // The move turns (0,0,10,10) into (5,5,15,15), and the resize then grows the right and bottom
    // edges by 20 to (5,5,35,35).
    EXPECT_EQ(box.rect(), (Rect{5, 5, 35, 35}));

    // CopyFrom takes every attribute of the source, its unknown sub-chunks included, with or
    // without the rectangle.
    const std::string newer = chunk("XTRA", "newer");
    auto source = read_as<TextBoxObject>(chunk("TBOX", header() + chunk("RECT", rect(1, 1, 2, 2)) + newer));
    for (bool include_rect : {false, true}) {
        // Each round starts from a copy of box, so the target begins with extra and rectangle
        // (5,5,35,35). CopyFrom replaces extra with newer rather than adding to it.
        TextBoxObject target = box;
        ASSERT_TRUE(target.CopyFrom(source, include_rect));
        EXPECT_EQ(target.unknown_chunks().bytes(), newer);
        EXPECT_EQ(target.rect(), include_rect ? (Rect{1, 1, 2, 2}) : (Rect{5, 5, 35, 35}));
    }
    TextBoxObject target = box;
    // A default source has no unknown sub-chunks, so the target ends up with none.
    ASSERT_TRUE(target.CopyFrom(TextBoxObject(), true));
    EXPECT_TRUE(target.unknown_chunks().empty()) << "a source without any leaves none";
    PrimitiveObject other_kind;
    // A copy refused for being another kind leaves box's unknown sub-chunks as they were.
    ASSERT_FALSE(box.CopyFrom(other_kind, true));
    EXPECT_EQ(box.unknown_chunks().bytes(), extra);
}
