#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/stream/BaseIStream.h"
#include "foundation/stream/BaseOStream.h"
#include "foundation/stream/Chunk.h"
#include "memo/Anchor.h"
#include "memo/Clock.h"
#include "memo/Geometry.h"
#include "memo/ObjectId.h"
#include "memo/UnknownChunks.h"

namespace memo {

class MemoPackage;
class ObjectVisitor;

// Type ids as written before each object in a package.
enum ObjectType : std::uint32_t {
    kStroke = 1,
    kTextBox = 2,
    kStamp = 3,
    kPhoto = 4,
    kPrimitive = 5,
    kEffect = 6,
};

// One annotation object over a page. The model holds data, the chunk form and geometry only;
// drawing, link following and text editing live in the annotation layer, which reaches the
// concrete kinds through `accept`. Not thread-safe: one thread owns an object at a time.
class MemoObject {
public:
    virtual ~MemoObject() = default;

    virtual std::uint32_t TypeId() const = 0;
    // Writes the object as one chunk: header sub-chunks, the kind's own, then the unknown
    // ones it was read with.
    virtual bool write(tarn::BaseOStream& out) const;
    // Reads one chunk. False when its tag is not this kind's (the chunk is consumed all the
    // same) or when its data is inconsistent (a count larger than its payload). Sub-chunks
    // neither the header nor the kind knows replace the kept unknown ones, in their order.
    virtual bool read(tarn::BaseIStream& in);
    virtual std::unique_ptr<MemoObject> Clone() const = 0;
    // Takes every attribute of a source of the same kind, header included; the own rectangle
    // is kept unless `include_rect`. False, and nothing changed, for another kind.
    virtual bool CopyFrom(const MemoObject& source, bool include_rect) = 0;
    // Option panel of the draw bar that edits this kind, -1 for none.
    virtual int PanelId() const = 0;

    virtual bool HitTest(Point p) const;
    virtual void MoveBy(std::int32_t dx, std::int32_t dy) = 0;
    virtual void ResizeBy(std::int32_t dx, std::int32_t dy) = 0;
    virtual bool IsResizable() const { return true; }
    virtual Rect GetBounds() const = 0;

    virtual void accept(ObjectVisitor& visitor) const = 0;
    // False for an object of a kind this program does not know (`OpaqueObject`): kept and
    // written back, never drawn, selected, moved, resized or deleted on its own.
    virtual bool known_kind() const { return true; }

    const ObjectId& id() const { return id_; }
    void set_id(const ObjectId& id) { id_ = id; }
    Time time() const { return time_; }
    void set_time(Time time) { time_ = time; }
    const std::string& owner() const { return owner_; }
    void set_owner(std::string owner) { owner_ = std::move(owner); }
    bool locked() const { return locked_; }
    void set_locked(bool locked) { locked_ = locked; }
    // The owning package (not owned); null outside a package.
    MemoPackage* package() const { return package_; }
    void set_package(MemoPackage* package) { package_ = package; }
    // Sub-chunks of a newer format this program does not read. They describe the object, not
    // its geometry: `Clone`, `CopyFrom` and every edit keep them.
    const UnknownChunks& unknown_chunks() const { return unknown_; }
    void set_unknown_chunks(UnknownChunks unknown) { unknown_ = std::move(unknown); }
    // The payload of the object's "ANCH" sub-chunk (see Anchor), kept as it came and written
    // back unchanged; empty when it has none. It says where the object sits in the page's
    // text and moves with no edit: only the layer records a new one. Copies share the bytes.
    std::string_view anchor_bytes() const {
        return anchor_ ? std::string_view(*anchor_) : std::string_view();
    }
    bool has_anchor() const { return anchor_ != nullptr; }
    // The same bytes, shared: a holder can tell whether the anchor was replaced since.
    const std::shared_ptr<const std::string>& anchor_payload() const { return anchor_; }
    // Parsed; nullopt when the object has none or it is malformed (then kept, never used).
    std::optional<Anchor> anchor() const;
    void set_anchor(const Anchor& anchor);
    void clear_anchor() { anchor_.reset(); }

protected:
    MemoObject() = default;
    MemoObject(const MemoObject&) = default;
    MemoObject& operator=(const MemoObject&) = default;

    virtual std::uint32_t chunk_tag() const = 0;
    virtual void write_body(tarn::BaseOStream& payload) const = 0;
    enum class SubChunk { Taken, Unknown, Corrupt };
    // Takes one sub-chunk of the kind: Unknown for a tag the kind does not read, Corrupt
    // when the data cannot be right.
    virtual SubChunk read_body(tarn::Chunk& sub) = 0;

    // Takes one header sub-chunk ("GUID", "TIME", "OWNR", "LOCK") or the anchor ("ANCH");
    // false for other tags.
    bool read_header(tarn::Chunk& sub);

    // Copy-assigns a source of the same kind, keeping the package link and, unless asked,
    // the rectangle of a boxed kind (see BoxObject).
    template <typename Kind>
    static bool copy_same_kind(Kind& self, const MemoObject& source) {
        const Kind* from = dynamic_cast<const Kind*>(&source);
        if (from == nullptr) return false;
        MemoPackage* owner_package = self.package_;
        self = *from;
        self.package_ = owner_package;
        return true;
    }

    template <typename Kind>
    static std::unique_ptr<MemoObject> clone_kind(const Kind& self) {
        auto copy = std::make_unique<Kind>(self);
        copy->package_ = nullptr;
        return copy;
    }

private:
    ObjectId id_;
    MemoPackage* package_ = nullptr;
    Time time_ = unset_time();
    std::string owner_;
    bool locked_ = false;
    UnknownChunks unknown_;
    std::shared_ptr<const std::string> anchor_;
};

}  // namespace memo
