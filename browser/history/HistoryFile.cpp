/*
 * Turns the address history into a chunked byte file and back, and loads and saves that file
 * through the file system. Writing nests a " URL" chunk and a "TIME" chunk inside one "SITE" chunk
 * per record. Reading walks the top-level chunks, hands each SITE chunk to read_site and keeps
 * what survives. LoadHistory feeds the decoded records through AddressHistory::RecordVisit, so
 * expiry and repeated addresses follow the history's own rules, and SaveHistory writes the whole
 * list atomically.
 */
#include "browser/history/HistoryFile.h"

#include <optional>

#include "foundation/stream/Chunk.h"
#include "foundation/stream/DebugLog.h"
#include "foundation/stream/IOException.h"
#include "foundation/stream/MemoryStream.h"
#include "foundation/stream/StringValue.h"
#include "foundation/util/ShiftJis.h"

namespace pelko {

namespace {

constexpr std::uint32_t kSiteTag = tarn::make_tag("SITE");
constexpr std::uint32_t kUrlTag = tarn::make_tag(" URL");
constexpr std::uint32_t kTimeTag = tarn::make_tag("TIME");

constexpr std::size_t kLengthBytes = 4;
constexpr std::size_t kTimeBytes = 8;

// One SITE chunk's record, or nullopt when it cannot be trusted whole.
std::optional<VisitRecord> read_site(tarn::Chunk& site, const DateOfTime& date_of) {
    std::optional<std::string> address;
    std::optional<std::int64_t> time;
    tarn::Chunk field;
    try {
        // Sub-chunks of other tags are passed over, and a field that appears twice keeps its last
        // value.
        while (tarn::next_subchunk(site, field)) {
            tarn::MemoryStream& payload = field.payload();
            if (field.tag() == kUrlTag) {
                // read_string checks the length against what follows in this chunk.
                if (payload.unread() < kLengthBytes) return std::nullopt;
                std::string text;
                tarn::read_string(payload, text);
                address = std::move(text);
            } else if (field.tag() == kTimeTag) {
                // A TIME payload shorter than 8 bytes makes the whole record untrusted rather than
                // reading a partial value.
                if (payload.unread() < kTimeBytes) return std::nullopt;
                std::int64_t value = 0;
                payload >> value;
                time = value;
            }
        }
    } catch (const tarn::IOException&) {
        return std::nullopt;  // a field's length runs past the SITE chunk
    }
    if (!address || address->empty() || !time || !date_of(*time)) return std::nullopt;
    return VisitRecord{std::move(*address), *time};
}

}  // namespace

std::string encode_history(const std::vector<VisitRecord>& records) {
    tarn::MemoryStream out;
    for (const VisitRecord& record : records) {
        tarn::Chunk site(kSiteTag);
        tarn::Chunk url(kUrlTag);
        tarn::write_string(url.payload(), record.address);
        tarn::Chunk time(kTimeTag);
        time.payload() << record.time;
        // The URL chunk is written before TIME, but the reader accepts the two in either order.
        tarn::write_chunk(site.payload(), url);
        tarn::write_chunk(site.payload(), time);
        tarn::write_chunk(out, site);
    }
    return std::string(out.bytes());
}

DecodedHistory decode_history(std::string_view bytes, const DateOfTime& date_of) {
    DecodedHistory result;
    tarn::MemoryStream in(bytes);
    tarn::Chunk chunk;
    for (;;) {
        // Reaching the exact end of the bytes is the normal stop and leaves `damaged` false.
        if (in.unread() == 0) break;
        try {
            if (!tarn::read_chunk(in, chunk)) {
                result.damaged = true;  // a header cut short
                break;
            }
        } catch (const tarn::IOException&) {
            result.damaged = true;
            break;
        }
        // Chunks of other tags are skipped whole, so SITE chunks after them are still read.
        if (chunk.tag() != kSiteTag) continue;
        if (std::optional<VisitRecord> record = read_site(chunk, date_of)) {
            result.records.push_back(std::move(*record));
        } else {
            // A bad SITE chunk is counted, but the loop goes on to the next chunk.
            ++result.dropped;
        }
    }
    return result;
}

std::size_t LoadHistory(tarn::FileSystem& fs, const std::string& path, AddressHistory& history,
                        std::int64_t now, const DateOfTime& date_of) {
    std::string bytes;
    std::string error;
    // A missing or unreadable file counts as an empty one; the error text is not used.
    if (!fs.read_file(path, bytes, error)) return 0;
    DecodedHistory decoded = decode_history(bytes, date_of);
    // Reserves for the case where every decoded record is a new address.
    history.reserve(history.size() + decoded.records.size());
    for (const VisitRecord& record : decoded.records) history.RecordVisit(record.address, record.time, now);
    // The count is of records decoded, not of records left after expiry or the merging of repeated
    // addresses.
    return decoded.records.size();
}

bool SaveHistory(tarn::FileSystem& fs, const std::string& path, const AddressHistory& history) {
    if (tarn::write_file_atomically(fs, path, encode_history(history.records()))) return true;
    tarn::dlog() << "Failed to save " << tarn::to_sjis(path) << "\n";
    return false;
}

}  // namespace pelko
