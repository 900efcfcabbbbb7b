/*
 * Tests OpaqueObject, which keeps the chunk of an unknown kind it read and writes it back
 * unchanged. When the chunk holds a readable GUID/TIME/OWNR/LOCK header, the object takes its id,
 * time, owner and lock from it. Otherwise it gets a non-null id derived from its bytes and type
 * id, an unset time, no owner and no lock. Other checks: it has no bounds, hit test, panel or
 * visitor dispatch, and ignores moves and resizes. It also clones, and copies only from an opaque
 * object of the same type id.
 */
#include <gtest/gtest.h>

#include "support/ChunkBytes.h"
#include "memo/ObjectVisitor.h"
#include "memo/OpaqueObject.h"
#include "memo/StampObject.h"

using namespace memo;
using namespace fixture;

namespace {

constexpr std::uint32_t kFutureKind = 77;
constexpr Time kTime = 1700000000;

// The id words are (id_word, 2, 3, 4), so header(1) reads back as ObjectId(1, 2, 3, 4), and a LOCK
// word of 1 reads as locked.
std::string header(std::uint32_t id_word) {
    return chunk("GUID", chunk("MBID", le32(id_word) + le32(2) + le32(3) + le32(4))) + chunk("TIME", le64(kTime)) +
           chunk("OWNR", str("hana")) + chunk("LOCK", le32(1));
}

// A failed read only records a test failure; the object is still returned. Passing another type id
// gives a different kind for the same bytes.
OpaqueObject read_opaque(const std::string& bytes, std::uint32_t type_id = kFutureKind) {
    OpaqueObject object(type_id);
    tarn::MemoryStream in(bytes);
    EXPECT_TRUE(object.read(in));
    return object;
}

std::string bytes_of(const MemoObject& object) {
    tarn::MemoryStream out;
    object.write(out);
    return std::string(out.bytes());
}

// Counts calls to any of the six visit overloads it overrides; accept on an opaque object must
// reach none of them.
struct CountingVisitor : ObjectVisitor {
    int visits = 0;
    void visit(const StrokeObject&) override { ++visits; }
    void visit(const TextBoxObject&) override { ++visits; }
    void visit(const StampObject&) override { ++visits; }
    void visit(const PhotoObject&) override { ++visits; }
    void visit(const PrimitiveObject&) override { ++visits; }
    void visit(const EffectObject&) override { ++visits; }
};

}  // namespace

TEST(OpaqueObject, KeepsItsChunkAndStaysOutOfDrawingAndEditing) {
    // WAVE follows the header as a sub-chunk the object cannot interpret; it must still come back
    // byte for byte.
    const std::string bytes = chunk("FUTR", header(1) + chunk("WAVE", std::string(300, '\x7F')));
    OpaqueObject object = read_opaque(bytes);
    EXPECT_EQ(object.bytes(), bytes);
    EXPECT_EQ(bytes_of(object), bytes);
    EXPECT_TRUE(object.has_header());
    EXPECT_EQ(object.id(), ObjectId(1, 2, 3, 4));
    EXPECT_EQ(object.time(), kTime);
    EXPECT_EQ(object.owner(), "hana");
    EXPECT_TRUE(object.locked());
    EXPECT_EQ(object.TypeId(), kFutureKind);

    EXPECT_FALSE(object.known_kind());
    EXPECT_EQ(object.PanelId(), -1);
    EXPECT_FALSE(object.IsResizable());
    EXPECT_EQ(object.GetBounds(), Rect{});
    for (Point p : {Point{0, 0}, Point{-1, -1}, Point{100, 100}}) EXPECT_FALSE(object.HitTest(p));
    CountingVisitor visitor;
    object.accept(visitor);
    EXPECT_EQ(visitor.visits, 0) << "its kind never reaches drawing code";
    // Neither call may change the time or the bytes, as the next two checks confirm.
    object.MoveBy(5, 5);
    object.ResizeBy(5, 5);
    EXPECT_EQ(object.time(), kTime) << "nothing was edited";
    EXPECT_EQ(bytes_of(object), bytes);

    std::unique_ptr<MemoObject> clone = object.Clone();
    EXPECT_EQ(clone->TypeId(), kFutureKind);
    EXPECT_EQ(clone->id(), object.id());
    EXPECT_EQ(bytes_of(*clone), bytes);

    // CopyFrom takes only the same unknown kind.
    const std::string newer = chunk("FUTR", header(1) + chunk("WAVE", "short"));
    // Copying from the same kind replaces the bytes wholesale, including the shorter WAVE payload.
    ASSERT_TRUE(object.CopyFrom(read_opaque(newer), false));
    EXPECT_EQ(bytes_of(object), newer);
    // Each refused copy leaves the newer bytes in place, as checked after the stamp cases.
    EXPECT_FALSE(object.CopyFrom(read_opaque(bytes, kFutureKind + 1), true));
    StampObject stamp;
    EXPECT_FALSE(object.CopyFrom(stamp, true));
    EXPECT_FALSE(stamp.CopyFrom(object, true));
    EXPECT_EQ(bytes_of(object), newer);
}

// Without an id it can trust, an opaque object is named by its bytes: every copy of the same
// bytes has the same id, so packages can still tell whether they hold it.
TEST(OpaqueObject, WithoutAReadableHeaderItIsNamedByItsBytes) {
    const std::string good_guid = chunk("GUID", chunk("MBID", le32(1) + le32(2) + le32(3) + le32(4)));
    struct Case {
        const char* what;
        std::string payload;
    } cases[] = {
        {"empty", ""},
        {"no sub-chunks", "\x01\x02\x03"},
        {"no GUID", chunk("TIME", le64(kTime)) + chunk("OWNR", str("hana"))},
        {"the null id", chunk("GUID", chunk("MBID", std::string(16, '\xFF'))) + chunk("TIME", le64(kTime))},
        {"a sub-chunk longer than the payload", good_guid + chunk("TIME", le64(kTime)) + "OWNR" + le32(999)},
        {"a string longer than its sub-chunk", good_guid + chunk("OWNR", le32(999) + "ab")},
    };
    for (const Case& c : cases) {
        const std::string bytes = chunk("FUTR", c.payload);
        OpaqueObject object = read_opaque(bytes);
        EXPECT_FALSE(object.has_header()) << c.what;
        // An id derived from the bytes is never null. The same bytes give the same id, while a
        // different type id or a different outer tag gives a different id.
        EXPECT_FALSE(object.id().is_null()) << c.what;
        EXPECT_EQ(object.time(), unset_time()) << c.what;
        EXPECT_EQ(object.owner(), "") << c.what;
        EXPECT_FALSE(object.locked()) << c.what;
        EXPECT_EQ(bytes_of(object), bytes) << c.what;
        EXPECT_EQ(read_opaque(bytes).id(), object.id()) << c.what << ": same bytes, same id";
        EXPECT_NE(read_opaque(bytes, kFutureKind + 1).id(), object.id()) << c.what << ": another kind";
        // FUTS differs from FUTR only in the outer tag, and the payload is the same.
        EXPECT_NE(read_opaque(chunk("FUTS", c.payload)).id(), object.id()) << c.what << ": other bytes";
    }
}
