#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "browser/history/AddressHistory.h"
#include "foundation/fs/FileSystem.h"

namespace pelko {

// The address history of one run and its file in the data folder: loaded at start,
// recorded as tabs finish their pages, saved when the main window closes, and cleared at
// exit when the settings say so. The clock is a parameter so that tests fix the present.
// User-interface thread only.
class HistoryKeeper {
public:
    using Clock = std::function<std::int64_t()>;

    // `fs` must outlive the keeper; `data_folder` is UTF-8.
    HistoryKeeper(tarn::FileSystem& fs, const std::string& data_folder, Clock clock = system_seconds);

    // Reads the file (what a crash left of an interrupted save goes first).
    void load();
    // A tab finished loading the address (Shift_JIS).
    void RecordVisit(const std::string& address);
    // Writes the file; false (the old file kept, a debug-log line) when that fails.
    bool save();
    // "Clear history at exit": empties the history and writes the empty file, so the saved
    // history goes too.
    bool clear_at_exit();

    AddressHistory& history() { return history_; }
    const AddressHistory& history() const { return history_; }
    const std::string& path() const { return path_; }
    std::int64_t now() const { return clock_(); }

    // Seconds since 1970-01-01 UTC by the system clock.
    static std::int64_t system_seconds();

private:
    tarn::FileSystem& fs_;
    std::string folder_;
    std::string path_;
    Clock clock_;
    AddressHistory history_;
};

}  // namespace pelko
