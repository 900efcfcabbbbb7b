#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "browser/history/AddressHistory.h"
#include "browser/history/CalendarDate.h"
#include "foundation/fs/FileSystem.h"

namespace pelko {

// The address history's file in the data folder.
inline constexpr const char kHistoryFileName[] = "pelkohistory.bin";

// The file's bytes: one "SITE" chunk per record, in list order, holding a " URL" chunk (a
// 32-bit length and the address bytes) and a "TIME" chunk (8 bytes, little-endian).
std::string encode_history(const std::vector<VisitRecord>& records);

struct DecodedHistory {
    std::vector<VisitRecord> records;  // in file order
    std::size_t dropped = 0;           // SITE chunks left out (incomplete or damaged)
    bool damaged = false;              // the chunk sequence broke off; records stop there
};

// Reads the records of the file's bytes. Chunks of other tags are skipped. A SITE chunk is
// left out when it lacks either field, when its address length runs past its " URL" chunk
// or is empty, when its TIME is shorter than 8 bytes, or when `date_of` cannot give the
// time a day (the history panel could not show it). A chunk whose length runs past the
// bytes that follow ends the reading. Nothing is reserved beyond the bytes given.
DecodedHistory decode_history(std::string_view bytes, const DateOfTime& date_of);

// Start-up: every record of the file goes through RecordVisit (so old ones expire and a
// repeated address takes `now`). A missing or damaged file loads what could be read,
// silently. Answers how many records were read.
std::size_t LoadHistory(tarn::FileSystem& fs, const std::string& path, AddressHistory& history,
                        std::int64_t now, const DateOfTime& date_of = local_date);

// Writes the whole history so that a crash leaves the old file or the new one, whole. A
// failure keeps the old file and writes "Failed to save <path>" to the debug log.
bool SaveHistory(tarn::FileSystem& fs, const std::string& path, const AddressHistory& history);

}  // namespace pelko
