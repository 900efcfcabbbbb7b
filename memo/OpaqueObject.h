#pragma once

#include <string_view>

#include "memo/MemoObject.h"
#include "memo/UnknownChunks.h"

namespace memo {

// An object of a kind this program does not know (a type id a newer program added), kept
// as the bytes of its chunk and written back unchanged in its place in the package, so that
// it survives a pass through the server and through browsers that cannot draw it.
//
// What callers must expect:
// - It is never drawn and never edited: `accept` visits nothing, `HitTest` is always false,
//   `GetBounds` is empty, `MoveBy` and `ResizeBy` change nothing (not even the time),
//   `IsResizable` is false, `PanelId` is -1 and `known_kind` is false. Commands that take
//   objects without hitting them (select all, select in a rectangle) must skip objects whose
//   `known_kind` is false; only deleting the whole memo of a page removes it.
// - Its `TypeId` is the unknown type id it was read with; it never equals a known kind's.
// - Its id, time, owner and lock come from the common object header when the chunk has a
//   readable one (`has_header`). Otherwise its id is made from its bytes, so that every copy
//   of the same bytes carries the same id, and its time is unset; merges then keep it as it
//   is (see `MemoPackage`). Setting header values changes only the copy in memory: what is
//   written is always the bytes as read.
// - `CopyFrom` takes only another opaque object of the same type id.
class OpaqueObject : public MemoObject {
public:
    explicit OpaqueObject(std::uint32_t type_id) : type_id_(type_id) {}

    std::uint32_t TypeId() const override { return type_id_; }
    // The chunk as it was read.
    bool write(tarn::BaseOStream& out) const override;
    // Reads one chunk of any tag and keeps it; false only when no chunk could be read.
    bool read(tarn::BaseIStream& in) override;
    std::unique_ptr<MemoObject> Clone() const override { return clone_kind(*this); }
    bool CopyFrom(const MemoObject& source, bool include_rect) override;
    int PanelId() const override { return -1; }

    bool HitTest(Point) const override { return false; }
    void MoveBy(std::int32_t, std::int32_t) override {}
    void ResizeBy(std::int32_t, std::int32_t) override {}
    bool IsResizable() const override { return false; }
    Rect GetBounds() const override { return Rect{}; }
    void accept(ObjectVisitor&) const override {}
    bool known_kind() const override { return false; }

    // True when id and time were read from the chunk's header.
    bool has_header() const { return has_header_; }
    // The whole chunk: tag, length and payload.
    std::string_view bytes() const { return chunk_.bytes(); }

protected:
    // Reading and writing go around these: the kind's sub-chunks are not known.
    std::uint32_t chunk_tag() const override { return 0; }
    void write_body(tarn::BaseOStream&) const override {}
    SubChunk read_body(tarn::Chunk&) override { return SubChunk::Unknown; }

private:
    void read_header_of(tarn::Chunk& chunk);

    std::uint32_t type_id_;
    UnknownChunks chunk_;
    bool has_header_ = false;
};

}  // namespace memo
