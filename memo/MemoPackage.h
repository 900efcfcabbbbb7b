#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/image/RasterImage.h"
#include "foundation/stream/BaseIStream.h"
#include "foundation/stream/BaseOStream.h"
#include "memo/Clock.h"
#include "memo/MemoObject.h"
#include "memo/Picture.h"
#include "memo/UnknownChunks.h"

namespace memo {

// All memo objects of one page address, with the page width and text size they were made
// at, a thumbnail and the times that drive sharing. Owns its objects; list order is drawing
// order. Not thread-safe: a package belongs to one thread at a time (copies cross threads).
class MemoPackage {
public:
    MemoPackage();
    ~MemoPackage();
    MemoPackage(const MemoPackage&) = delete;
    MemoPackage& operator=(const MemoPackage&) = delete;

    // Gives a null-id object a new id, links it to this package and appends it.
    MemoObject* add_object(std::unique_ptr<MemoObject> object);
    // Removes and deletes the first entry that is this very object.
    void remove_object(const MemoObject* object);
    // Replaces `count` entries from `index` (clamped to the list) with `objects`, in order,
    // linked to this package (null ids get new ones).
    void splice_objects(std::size_t index, std::size_t count,
                        std::vector<std::unique_ptr<MemoObject>> objects);
    MemoObject* find_by_id(const ObjectId& id) const;
    std::size_t object_count() const { return objects_.size(); }
    MemoObject* object_at(std::size_t index) const { return objects_[index].get(); }
    // Deletes every object, empties the address and drops the unknown chunks.
    void clear();
    // Copies every field and clones of the other package's objects, in order.
    void assign(const MemoPackage& other);

    // Writes the "PACK" chunk; the unknown chunks go after the known ones.
    bool write(tarn::BaseOStream& out) const;
    // Reads one chunk into this package, appending its objects and its unknown sub-chunks.
    // An object of an unknown type id is kept as an `OpaqueObject`. False when no chunk
    // could be read or its tag is not "PACK". Throws IOException for a length past the data.
    // Pictures are not decoded here (see `Picture`).
    bool read(tarn::BaseIStream& in);
    // The object of a known type id, with its defaults; null for any other.
    static std::unique_ptr<MemoObject> create_object(std::uint32_t type_id);

    // Three-way merge of the server's copy into this local package, with the last-receive
    // time as the common point: local changes since then win, the rest follows the server.
    // Opaque objects without a readable header cannot be dated: the server's are added when
    // missing here, ours are never removed. The package's unknown chunks stay ours, or are
    // the server's when we have none.
    void merge_server_copy(const MemoPackage& server);
    // Makes this package's objects (opaque ones included) and unknown chunks equal to a
    // received package's (positions only when `include_rect`), and takes its last-receive
    // time.
    void take_received(const MemoPackage& received, bool include_rect);

    std::string address;
    Time time = 0;
    Time last_receive = unset_time();
    std::int32_t page_width = 0;
    std::uint32_t text_size = 0;
    // At most 32 x 32 pixels (a larger one read from a file or a peer is dropped).
    Picture thumbnail;
    // Set by every local change that is to be shared; cleared only once the server stored
    // the change. Not serialized.
    bool modified = false;
    // Counts local changes, so that the result of a commit can tell whether the package
    // changed again after the commit was queued. Not serialized; `assign` keeps it.
    std::uint64_t revision = 0;
    // `time` is the server's own time of the copy this package mirrors (after a commit or a
    // receive): queries then need no margin for clock differences. Not serialized.
    bool time_from_server = false;
    // A local change: marks the package modified and counts it.
    void mark_modified() {
        modified = true;
        ++revision;
        time_from_server = false;
    }
    // Pixels the package's photos may still decode to (a hostile package cannot make the
    // browser hold gigabytes); not serialized.
    static constexpr std::uint64_t kDecodeBudget = std::uint64_t{1} << 25;
    std::uint64_t decode_budget = kDecodeBudget;
    static constexpr std::uint32_t kThumbnailSize = 32;
    Time cache_time = unset_time();
    // Top-level sub-chunks of a newer format, written back after "OBJS".
    UnknownChunks unknown_chunks;

private:
    void read_objects(tarn::Chunk& objs);
    void relink();

    std::vector<std::unique_ptr<MemoObject>> objects_;
};

}  // namespace memo
