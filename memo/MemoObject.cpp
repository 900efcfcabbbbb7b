/*
 * Serializes a memo object as one chunk whose payload holds the shared header sub-chunks (a GUID
 * chunk wrapping an MBID chunk, then TIME, OWNR and LOCK), then the kind's own sub-chunks from
 * write_body, then the anchor and the kept unknown sub-chunks. Reading walks the sub-chunks and
 * offers each one first to read_header and then to the kind's read_body. Whatever neither of them
 * takes is appended to unknown_, so that write can put it back. The anchor is held as shared raw
 * bytes and is parsed only when anchor() is called.
 */
#include "memo/MemoObject.h"

#include "foundation/stream/StringValue.h"
#include "memo/ChunkValues.h"

namespace memo {

// A point is a hit anywhere inside the bounding rectangle; a kind may override this with a finer
// test.
bool MemoObject::HitTest(Point p) const { return GetBounds().contains(p); }

std::optional<Anchor> MemoObject::anchor() const {
    if (!anchor_) return std::nullopt;
    return Anchor::read(*anchor_);
}

void MemoObject::set_anchor(const Anchor& anchor) {
    // A new shared string instead of an edit in place: holders of anchor_payload() keep the old
    // bytes and can tell by the pointer that the anchor changed.
    anchor_ = std::make_shared<const std::string>(anchor.write());
}

bool MemoObject::write(tarn::BaseOStream& out) const {
    tarn::Chunk chunk(chunk_tag());
    tarn::MemoryStream& payload = chunk.payload();
    tarn::Chunk guid(tags::GUID);
    put_chunk(guid.payload(), tags::MBID, id_.word(0), id_.word(1), id_.word(2), id_.word(3));
    tarn::write_chunk(payload, guid);
    put_chunk(payload, tags::TIME, time_);
    put_string_chunk(payload, tags::OWNR, owner_);
    put_chunk(payload, tags::LOCK, static_cast<std::uint32_t>(locked_ ? 1 : 0));
    write_body(payload);
    // Written by hand as a tag, a 32-bit length and the raw bytes, so a payload this reader could
    // not parse goes out byte for byte.
    if (anchor_) {
        payload << tags::ANCH << static_cast<std::uint32_t>(anchor_->size());
        payload.write(anchor_->data(), anchor_->size());
    }
    unknown_.write(payload);
    tarn::write_chunk(out, chunk);
    return true;
}

bool MemoObject::read(tarn::BaseIStream& in) {
    tarn::Chunk chunk;
    if (!tarn::read_chunk(in, chunk) || chunk.tag() != chunk_tag()) return false;
    // Reset so that a re-read replaces what an earlier read kept. The header fields are not reset:
    // each keeps its value when its sub-chunk is absent.
    unknown_.clear();
    anchor_.reset();
    tarn::Chunk sub;
    bool consistent = true;
    // A corrupt sub-chunk does not stop the loop. The remaining sub-chunks are still read, and
    // only the result reports the problem.
    while (tarn::next_subchunk(chunk, sub)) {
        if (read_header(sub)) continue;
        switch (read_body(sub)) {
        case SubChunk::Taken: break;
        case SubChunk::Unknown: unknown_.append(sub); break;
        case SubChunk::Corrupt: consistent = false; break;
        }
    }
    return consistent;
}

bool MemoObject::read_header(tarn::Chunk& sub) {
    tarn::MemoryStream& in = sub.payload();
    switch (sub.tag()) {
    case tags::GUID: {
        tarn::Chunk mbid;
        while (tarn::next_subchunk(sub, mbid)) {
            if (mbid.tag() != tags::MBID) continue;
            // The current words are the starting values. Each MBID found replaces the id, so the
            // last one wins.
            std::uint32_t w[4] = {id_.word(0), id_.word(1), id_.word(2), id_.word(3)};
            mbid.payload() >> w[0] >> w[1] >> w[2] >> w[3];
            id_ = ObjectId(w[0], w[1], w[2], w[3]);
        }
        return true;
    }
    case tags::TIME:
        in >> time_;
        return true;
    case tags::OWNR:
        tarn::read_string(in, owner_);
        return true;
    case tags::ANCH:
        // Kept whole, also when this reader cannot use it: a newer writer's anchor survives.
        anchor_ = std::make_shared<const std::string>(sub.payload().bytes());
        return true;
    case tags::LOCK: {
        std::uint32_t flag = locked_ ? 1 : 0;
        in >> flag;
        locked_ = flag != 0;
        return true;
    }
    default:
        return false;
    }
}

}  // namespace memo
