/*
 * Turns a list of store addresses into one UNST chunk and back, and keeps it as a file in the memo
 * folder. Writing replaces the file through write_file_atomically, and an empty list deletes the
 * file instead. Decoding is lenient: it returns whatever it read before the bytes ran out or went
 * bad.
 */
#include "memo/UnsentList.h"

#include "foundation/stream/Chunk.h"
#include "foundation/stream/DebugLog.h"
#include "foundation/stream/IOException.h"
#include "foundation/stream/MemoryStream.h"
#include "foundation/stream/StringValue.h"
#include "foundation/util/ShiftJis.h"

namespace memo {

namespace {

constexpr std::uint32_t kUnsentTag = tarn::make_tag("UNST");

std::string path_in(const std::string& folder) { return folder + "/" + kUnsentFileName; }

}  // namespace

std::string encode_unsent_list(const std::vector<std::string>& addresses) {
    tarn::Chunk chunk(kUnsentTag);
    chunk.payload() << static_cast<std::uint32_t>(addresses.size());
    for (const std::string& address : addresses) tarn::write_string(chunk.payload(), address);
    tarn::MemoryStream out;
    tarn::write_chunk(out, chunk);
    return std::string(out.bytes());
}

std::vector<std::string> decode_unsent_list(std::string_view bytes) {
    std::vector<std::string> addresses;
    try {
        tarn::MemoryStream in(bytes);
        tarn::Chunk chunk;
        // Bytes that do not begin with an UNST chunk give an empty list rather than an error.
        if (!tarn::read_chunk(in, chunk) || chunk.tag() != kUnsentTag) return addresses;
        tarn::MemoryStream& payload = chunk.payload();
        std::uint32_t count = 0;
        // A payload too short to hold the count gives an empty list.
        if (payload.unread() < sizeof count) return addresses;
        payload >> count;
        // Each entry takes four bytes at least: a count larger than that is not believed.
        for (std::uint32_t i = 0; i < count && payload.unread() >= 4; ++i) {
            std::string address;
            tarn::read_string(payload, address);
            // An empty entry still uses up one of the count: a count of 3 with one empty string
            // gives two addresses.
            if (!address.empty()) addresses.push_back(std::move(address));
        }
    } catch (const tarn::IOException&) {
        // What was read before the damage is kept.
    }
    return addresses;
}

std::vector<std::string> read_unsent_list(tarn::FileSystem& fs, const std::string& folder) {
    std::string bytes;
    std::string error;
    if (!fs.read_file(path_in(folder), bytes, error)) return {};
    return decode_unsent_list(bytes);
}

bool write_unsent_list(tarn::FileSystem& fs, const std::string& folder, const std::vector<std::string>& addresses) {
    const std::string path = path_in(folder);
    // For an empty list, a file that is already missing counts as success; otherwise the removal
    // itself must succeed.
    const bool written = addresses.empty() ? (!fs.exists(path) || fs.remove(path))
                                           : tarn::write_file_atomically(fs, path, encode_unsent_list(addresses));
    if (!written) tarn::dlog() << "Failed to save " << tarn::to_sjis(path) << "\n";
    return written;
}

}  // namespace memo
