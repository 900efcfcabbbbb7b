#include "memo/OpaqueObject.h"

#include "foundation/stream/IOException.h"

namespace memo {

namespace {

// FNV-1a over the type id and the chunk. Not a defence: anyone can write any id into a
// header. It only gives equal bytes equal ids.
std::uint64_t fnv1a(std::uint64_t hash, std::uint32_t type_id, std::string_view bytes) {
    constexpr std::uint64_t kPrime = 0x100000001b3ull;
    for (int i = 0; i < 4; ++i) hash = (hash ^ ((type_id >> (8 * i)) & 0xFF)) * kPrime;
    for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * kPrime;
    return hash;
}

ObjectId id_of_bytes(std::uint32_t type_id, std::string_view bytes) {
    std::uint64_t a = fnv1a(0xcbf29ce484222325ull, type_id, bytes);
    std::uint64_t b = fnv1a(0x84222325cbf29ce4ull, type_id, bytes);
    ObjectId id(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(a >> 32), static_cast<std::uint32_t>(b),
                static_cast<std::uint32_t>(b >> 32));
    return id.is_null() ? ObjectId(0, 0, 0, 0) : id;
}

}  // namespace

bool OpaqueObject::write(tarn::BaseOStream& out) const {
    chunk_.write(out);
    return true;
}

bool OpaqueObject::read(tarn::BaseIStream& in) {
    tarn::Chunk chunk;
    if (!tarn::read_chunk(in, chunk)) return false;
    chunk_.clear();
    chunk_.append(chunk);
    read_header_of(chunk);
    return true;
}

void OpaqueObject::read_header_of(tarn::Chunk& chunk) {
    auto forget_header = [this] {
        set_id(ObjectId());
        set_time(unset_time());
        set_owner({});
        set_locked(false);
    };
    forget_header();
    // Every kind starts with the same header; a newer kind that does not, or whose
    // sub-chunks do not parse, has no id or time this program can trust.
    try {
        tarn::Chunk sub;
        while (tarn::next_subchunk(chunk, sub)) read_header(sub);
    } catch (const tarn::IOException&) {
        forget_header();
    }
    has_header_ = !id().is_null();
    if (!has_header_) {
        forget_header();
        set_id(id_of_bytes(type_id_, bytes()));
    }
}

bool OpaqueObject::CopyFrom(const MemoObject& source, bool) {
    const auto* from = dynamic_cast<const OpaqueObject*>(&source);
    if (from == nullptr || from->type_id_ != type_id_) return false;
    return copy_same_kind(*this, source);
}

}  // namespace memo
