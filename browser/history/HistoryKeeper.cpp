/*
 * Binds one AddressHistory to its file in the data folder and takes every present time from the
 * injected clock; load comes before recording, and save or clear_at_exit writes the list back.
 */
#include "browser/history/HistoryKeeper.h"

#include <chrono>

#include "browser/history/HistoryFile.h"

namespace pelko {

HistoryKeeper::HistoryKeeper(tarn::FileSystem& fs, const std::string& data_folder, Clock clock)
    : fs_(fs), folder_(data_folder), path_(data_folder + "/" + kHistoryFileName), clock_(std::move(clock)) {}

void HistoryKeeper::load() {
    // One browser runs per data folder, so no other writer's temporary file is in flight.
    tarn::remove_temporary_files(fs_, folder_);
    LoadHistory(fs_, path_, history_, clock_());
}

void HistoryKeeper::RecordVisit(const std::string& address) {
    const std::int64_t now = clock_();
    // The visit's time and `now` are one reading, so a new record has age zero and never expires
    // on the spot.
    history_.RecordVisit(address, now, now);
}

bool HistoryKeeper::save() { return SaveHistory(fs_, path_, history_); }

bool HistoryKeeper::clear_at_exit() {
    history_.ClearAddressHistory();
    return save();
}

std::int64_t HistoryKeeper::system_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace pelko
