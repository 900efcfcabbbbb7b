#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/stream/BaseOStream.h"
#include "foundation/stream/Chunk.h"

namespace memo {

// Chunks a reader did not understand, kept whole (tag, length, payload) in the order they
// came, so that writing them back gives the same bytes: what a newer program added survives
// a pass through an older one. Copies share the bytes; a copy that grows gets its own.
//
// Threads: like a `std::string`: a const one may be read from any thread, one that is
// changed belongs to one thread. Copies may live on different threads.
class UnknownChunks {
public:
    // Appends a chunk as it was read: its header and every byte of its payload, consumed
    // or not.
    void append(const tarn::Chunk& chunk);
    // Writes every kept chunk, in order, unchanged.
    void write(tarn::BaseOStream& out) const;

    bool empty() const { return !bytes_ || bytes_->empty(); }
    // The kept chunks, back to back.
    std::string_view bytes() const { return bytes_ ? std::string_view(*bytes_) : std::string_view(); }
    std::size_t size() const { return bytes_ ? bytes_->size() : 0; }
    void clear() { bytes_.reset(); }

private:
    std::shared_ptr<std::string> bytes_;  // only ever changed while not shared
};

}  // namespace memo
