/*
 * Holds the ordered objects of one page and serializes them as a PACK chunk: the known sub-chunks,
 * an OBJS list of object chunks each preceded by its type id, and the unknown sub-chunks.
 * add_object and splice_objects give a null id a fresh one and point the object back at this
 * package; assign, reading and the merges all add objects through add_object. Reading picks each
 * object's kind with create_object and falls back to OpaqueObject, so that kinds this program does
 * not know still go back out when the package is written again. merge_server_copy and
 * take_received reconcile the local list with another package by id, using last_receive as the
 * dividing time.
 */
#include "memo/MemoPackage.h"

#include <algorithm>

#include "foundation/stream/DebugLog.h"
#include "memo/ChunkValues.h"
#include "memo/EffectObject.h"
#include "memo/OpaqueObject.h"
#include "memo/PhotoObject.h"
#include "memo/PrimitiveObject.h"
#include "memo/StampObject.h"
#include "memo/StrokeObject.h"
#include "memo/TextBoxObject.h"

namespace memo {

namespace {
// Smallest "OBJS" entry: a type id and an object chunk header.
constexpr std::uint64_t kMinEntryBytes = 4 + 8;

// False for an opaque object whose id and time could not be read: merges cannot compare
// its time with the last receive.
bool dated(const MemoObject& object) {
    // Only an opaque object can lack a header; every known kind counts as dated.
    const auto* opaque = dynamic_cast<const OpaqueObject*>(&object);
    return opaque == nullptr || opaque->has_header();
}
}  // namespace

MemoPackage::MemoPackage() = default;

MemoPackage::~MemoPackage() = default;

MemoObject* MemoPackage::add_object(std::unique_ptr<MemoObject> object) {
    if (object->id().is_null()) object->set_id(ObjectId::generate());
    object->set_package(this);
    objects_.push_back(std::move(object));
    return objects_.back().get();
}

void MemoPackage::remove_object(const MemoObject* object) {
    // Compares pointers, not ids, so an equal-id object is left alone. Erasing the unique_ptr
    // deletes the object.
    auto it = std::find_if(objects_.begin(), objects_.end(), [object](const auto& o) { return o.get() == object; });
    if (it != objects_.end()) objects_.erase(it);
}

void MemoPackage::splice_objects(std::size_t index, std::size_t count,
                                 std::vector<std::unique_ptr<MemoObject>> objects) {
    // With 5 objects, index 7 and count 3 become index 5 and count 0, so the new objects are
    // appended. Index 3 with count 9 becomes count 2, which replaces the last two.
    index = std::min(index, objects_.size());
    count = std::min(count, objects_.size() - index);
    for (auto& object : objects) {
        if (object->id().is_null()) object->set_id(ObjectId::generate());
        object->set_package(this);
    }
    const auto at = objects_.begin() + static_cast<std::ptrdiff_t>(index);
    // erase returns the position of the first kept entry, and the new objects are inserted there,
    // which keeps the drawing order.
    const auto kept = objects_.erase(at, at + static_cast<std::ptrdiff_t>(count));
    objects_.insert(kept, std::make_move_iterator(objects.begin()), std::make_move_iterator(objects.end()));
}

MemoObject* MemoPackage::find_by_id(const ObjectId& id) const {
    for (const auto& object : objects_)
        if (object->id() == id) return object.get();
    return nullptr;
}

void MemoPackage::clear() {
    objects_.clear();
    address.clear();
    unknown_chunks.clear();
}

void MemoPackage::assign(const MemoPackage& other) {
    // Without this guard, objects_.clear() would destroy the source's objects before they are
    // cloned.
    if (&other == this) return;
    address = other.address;
    time = other.time;
    last_receive = other.last_receive;
    page_width = other.page_width;
    text_size = other.text_size;
    thumbnail = other.thumbnail;
    cache_time = other.cache_time;
    unknown_chunks = other.unknown_chunks;
    // modified, revision, time_from_server and decode_budget are not touched and keep their own
    // values.
    objects_.clear();
    // Clone unlinks each copy from the other package, and add_object links it to this one.
    for (const auto& object : other.objects_) add_object(object->Clone());
}

bool MemoPackage::write(tarn::BaseOStream& out) const {
    tarn::Chunk pack(tags::PACK);
    tarn::MemoryStream& payload = pack.payload();
    put_string_chunk(payload, tags::SURL, address);
    put_chunk(payload, tags::SIZE, static_cast<std::uint32_t>(page_width), static_cast<std::uint32_t>(page_width));
    put_chunk(payload, tags::FONT, text_size);
    put_chunk(payload, tags::TIME, time);
    put_chunk(payload, tags::GFST, last_receive);
    if (!thumbnail.empty()) {
        tarn::Chunk thum(tags::THUM);
        thum.payload().write(thumbnail.bytes().data(), thumbnail.bytes().size());
        tarn::write_chunk(payload, thum);
    }
    tarn::Chunk objs(tags::OBJS);
    // The count is written before the entries; the reader treats it only as an upper bound.
    objs.payload() << static_cast<std::uint32_t>(objects_.size());
    for (const auto& object : objects_) {
        // The type id comes before each object chunk, so that the reader can choose the kind
        // before it reads the chunk.
        objs.payload() << object->TypeId();
        object->write(objs.payload());
    }
    tarn::write_chunk(payload, objs);
    unknown_chunks.write(payload);
    tarn::write_chunk(out, pack);
    return true;
}

bool MemoPackage::read(tarn::BaseIStream& in) {
    tarn::Chunk pack;
    // Objects and unknown sub-chunks are appended, not replaced, so reading into a non-empty
    // package adds to what it already holds.
    if (!tarn::read_chunk(in, pack) || pack.tag() != tags::PACK) return false;
    tarn::Chunk sub;
    while (tarn::next_subchunk(pack, sub)) {
        tarn::MemoryStream& value = sub.payload();
        switch (sub.tag()) {
        case tags::SURL: tarn::read_string(value, address); break;
        case tags::TIME: value >> time; break;
        case tags::GFST: value >> last_receive; break;
        case tags::SIZE: {
            std::uint32_t width = static_cast<std::uint32_t>(page_width);
            value >> width;
            page_width = static_cast<std::int32_t>(width);
            break;
        }
        case tags::FONT: value >> text_size; break;
        case tags::THUM: {
            // Kept as it came; one that is no PNG of at most 32 x 32 is dropped.
            Picture picture(Picture::Format::Png, std::string(value.bytes()));
            auto size = picture.size();
            // A 16 x 16 PNG is kept. A 64 x 32 one, or bytes whose size cannot be read, give an
            // empty Picture, which replaces any earlier thumbnail.
            thumbnail = size && size->width > 0 && size->height > 0 && size->width <= kThumbnailSize && size->height <= kThumbnailSize ? picture : Picture();
            break;
        }
        case tags::OBJS: read_objects(sub); break;
        default: unknown_chunks.append(sub); break;  // a later addition to the format
        }
    }
    return true;
}

void MemoPackage::read_objects(tarn::Chunk& objs) {
    tarn::MemoryStream& in = objs.payload();
    std::uint32_t count = 0;
    in >> count;
    // The count is only a promise: stop when the payload holds no further entry.
    for (std::uint32_t i = 0; i < count; ++i) {
        auto left = in.remaining();
        // The entry minimum is 12 bytes. With 10 bytes left, the loop stops even if the count
        // promised more entries.
        if (!left || *left < kMinEntryBytes) break;
        std::uint32_t type_id = 0;
        in >> type_id;
        std::unique_ptr<MemoObject> object = create_object(type_id);
        if (!object) {
            // Kept as its bytes: a newer peer's object must survive us, and reading its
            // chunk whole keeps the entries after it readable.
            tarn::dlog() << "UnknownObject\n";
            object = std::make_unique<OpaqueObject>(type_id);
        }
        // A rejected object is dropped, but its chunk has been consumed, so the next entry starts
        // at the right place.
        if (object->read(in))
            add_object(std::move(object));
        else
            tarn::dlog() << "Fail load object\n";
    }
}

std::unique_ptr<MemoObject> MemoPackage::create_object(std::uint32_t type_id) {
    switch (type_id) {
    case kStroke: return std::make_unique<StrokeObject>();
    case kTextBox: return std::make_unique<TextBoxObject>();
    case kStamp: return std::make_unique<StampObject>();
    case kPhoto: return std::make_unique<PhotoObject>();
    case kPrimitive: return std::make_unique<PrimitiveObject>();
    case kEffect: return std::make_unique<EffectObject>();
    default: return nullptr;
    }
}

void MemoPackage::merge_server_copy(const MemoPackage& server) {
    const Time since = last_receive;
    for (const auto& theirs : server.objects_) {
        MemoObject* ours = find_by_id(theirs->id());
        if (ours != nullptr) {
            // Unchanged here since the last receive, so the server's version wins, rectangle
            // included. An object changed locally after that time keeps its local state.
            if (ours->time() <= since) ours->CopyFrom(*theirs, true);
        } else if (theirs->time() > since || !dated(*theirs)) {
            add_object(theirs->Clone());
        }
    }
    // Walks backwards so that an erase does not shift entries that are still to be visited.
    for (std::size_t i = objects_.size(); i-- > 0;) {
        MemoObject* ours = objects_[i].get();
        // Absent on the server and older than the last receive means the server deleted it. Newer
        // objects are local additions that have not been committed yet, and they stay.
        if (server.find_by_id(ours->id()) == nullptr && ours->time() < since && dated(*ours))
            objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (unknown_chunks.empty()) unknown_chunks = server.unknown_chunks;
    relink();
}

void MemoPackage::take_received(const MemoPackage& received, bool include_rect) {
    last_receive = received.last_receive;
    unknown_chunks = received.unknown_chunks;
    // Drops what the received package lacks, then updates or clones the rest. Surviving objects
    // keep their local order, and objects new to us are appended at the end.
    for (std::size_t i = objects_.size(); i-- > 0;) {
        if (received.find_by_id(objects_[i]->id()) == nullptr) objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (const auto& theirs : received.objects_) {
        if (MemoObject* ours = find_by_id(theirs->id()))
            ours->CopyFrom(*theirs, include_rect);
        else
            add_object(theirs->Clone());
    }
    relink();
}

void MemoPackage::relink() {
    for (auto& object : objects_) object->set_package(this);
}

}  // namespace memo
