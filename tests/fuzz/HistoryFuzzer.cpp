// libFuzzer target: "pelkohistory.bin" as a crash, a full disk or another program may leave
// it, loaded at start-up. Never a crash; what was read is written as a file that reads back
// whole and equal (else the history would shrink at every restart); the loaded history
// keeps its order by time with each address once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include "browser/history/HistoryFile.h"
#include "foundation/fs/FileSystem.h"
#include "fuzz/MemoryFile.h"

namespace {

// A fixed present, so that inputs replay the same way on any day.
constexpr std::int64_t kNow = 1'700'000'000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz_support::MemoryFile file;
    file.assign(data, size);
    pelko::AddressHistory history;
    pelko::LoadHistory(tarn::FileSystem::real(), file.path(), history, kNow, pelko::utc_date);

    std::unordered_set<std::string> addresses;
    std::int64_t previous = INT64_MIN;
    for (const pelko::VisitRecord& record : history.records()) {
        if (record.time < previous || !addresses.insert(record.address).second) std::abort();
        previous = record.time;
    }

    const pelko::DecodedHistory decoded =
        pelko::decode_history({reinterpret_cast<const char*>(data), size}, pelko::utc_date);
    const pelko::DecodedHistory again =
        pelko::decode_history(pelko::encode_history(decoded.records), pelko::utc_date);
    if (again.damaged || again.dropped != 0 || again.records != decoded.records) std::abort();
    return 0;
}
