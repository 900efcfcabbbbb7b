/*
 * Tests the history file. encode_history and decode_history turn records into tagged,
 * length-prefixed chunks and back, SaveHistory and LoadHistory move them to and from disk through
 * a tarn::FileSystem, and HistoryKeeper ties an AddressHistory to a directory and a clock.
 * Decoding skips a malformed SITE record and reads on, and sets damaged only when the chunk stream
 * itself is cut off or runs past the bytes. A save must leave either the old file or the new one
 * whole; this is checked with failing file systems, one that stops half way, and child processes
 * killed during a save.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <limits>

#include "AllocationProbe.h"
#include "browser/history/HistoryFile.h"
#include "browser/history/HistoryKeeper.h"
#include "support/ChunkBytes.h"
#include "support/FaultyFileSystem.h"
#include "support/TempDir.h"

namespace pelko {
namespace {

using fixture::chunk;
using fixture::le32;
using fixture::le64;
using testing_support::read_file_bytes;
using testing_support::TempDir;
using testing_support::write_file_bytes;

constexpr std::int64_t kTime = 1'700'000'000;  // 2023-11-14

// A SITE chunk spelled out by the independent encoder of the fixtures.
std::string site(const std::string& address, std::int64_t time) {
    // Builds the record with the fixtures' own chunk helpers rather than the code under test, so
    // comparing the two checks the encoder against an independent spelling.
    return chunk("SITE", chunk(" URL", le32(static_cast<std::uint32_t>(address.size())) + address) +
                             chunk("TIME", le64(time)));
}

std::vector<std::string> addresses_of(const std::vector<VisitRecord>& records) {
    std::vector<std::string> list;
    for (const VisitRecord& record : records) list.push_back(record.address);
    return list;
}

TEST(HistoryFile, GoldenBytesOfOneRecord) {
    // The length 50 is given explicitly because the bytes contain zeros, which would end a plain C
    // string early.
    const std::string golden(
        "SITE\x2a\x00\x00\x00"
        " URL\x12\x00\x00\x00"
        "\x0e\x00\x00\x00http://a.test/"
        "TIME\x08\x00\x00\x00"
        "\x00\xf1\x53\x65\x00\x00\x00\x00",
        50);
    EXPECT_EQ(encode_history({{"http://a.test/", kTime}}), golden);
    // The same golden bytes come from both encoders, so a change to either one's format shows up
    // here.
    EXPECT_EQ(site("http://a.test/", kTime), golden);
    const DecodedHistory decoded = decode_history(golden, utc_date);
    EXPECT_EQ(decoded.records, (std::vector<VisitRecord>{{"http://a.test/", kTime}}));
    EXPECT_FALSE(decoded.damaged);
}

TEST(HistoryFile, SavedHistoryLoadsBackInOrder) {
    TempDir dir;
    const std::string path = dir.file(kHistoryFileName);
    AddressHistory saved;
    // Shift_JIS bytes stay as they are.
    const std::vector<VisitRecord> records = {{"http://a.test/\x93\xfa\x96\x7b", kTime - 20},
                                              {"http://b.test/", kTime}};
    // Passing each record's own time as the present keeps both records, in time order.
    for (const VisitRecord& record : records) saved.RecordVisit(record.address, record.time, record.time);
    ASSERT_TRUE(SaveHistory(tarn::FileSystem::real(), path, saved));

    AddressHistory loaded;
    // LoadHistory returns how many records it put into the history.
    EXPECT_EQ(LoadHistory(tarn::FileSystem::real(), path, loaded, kTime, utc_date), 2u);
    EXPECT_EQ(loaded.records(), records);

    // Loading is recording: a record too old for the present of this start is not kept.
    AddressHistory later;
    // Worked: the present is kTime + 31 days − 10 s, so the first record (kTime − 20) is 31 days +
    // 10 s old and dropped, and the second is 31 days − 10 s old and kept.
    LoadHistory(tarn::FileSystem::real(), path, later, kTime + 31 * AddressHistory::kSecondsPerDay - 10,
                utc_date);
    EXPECT_EQ(later.records(), (std::vector<VisitRecord>{records[1]}));

    AddressHistory missing;
    // A missing file loads nothing and leaves the history empty.
    EXPECT_EQ(LoadHistory(tarn::FileSystem::real(), dir.file("absent.bin"), missing, kTime), 0u);
    EXPECT_TRUE(missing.empty());
}

TEST(HistoryFile, DamagedRecordsAreLeftOutAndTheRestIsRead) {
    const std::string good = site("http://good.test/", kTime);
    // The address a.b is three bytes, matching its le32(3) length.
    const std::string url_chunk = chunk(" URL", le32(3) + "a.b");
    const std::string time_chunk = chunk("TIME", le64(kTime));
    // Each case puts a bad record ahead of a good one, so skipping shows as the good address being
    // read after it.
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> addresses;
        bool damaged;
    } cases[] = {
        {"no TIME", chunk("SITE", url_chunk) + good, {"http://good.test/"}, false},
        {"no URL", chunk("SITE", time_chunk) + good, {"http://good.test/"}, false},
        {"TIME of 4 bytes",
         chunk("SITE", url_chunk + chunk("TIME", le32(7))) + good,
         {"http://good.test/"},
         false},
        {"URL length past its chunk",
         chunk("SITE", chunk(" URL", le32(0xFFFFFFFF) + "a.b") + time_chunk) + good,
         {"http://good.test/"},
         false},
        {"URL chunk without a length",
         chunk("SITE", chunk(" URL", "ab") + time_chunk) + good,
         {"http://good.test/"},
         false},
        {"empty address", site("", kTime) + good, {"http://good.test/"}, false},
        {"field length past the SITE chunk",
         chunk("SITE", " URL" + le32(0x7FFFFFFF) + le32(3) + "a.b") + good,
         {"http://good.test/"},
         false},
        {"time without a day",
         site("http://far.test/", std::numeric_limits<std::int64_t>::max()) + good,
         {"http://good.test/"},
         false},
        {"other tags",
         chunk("XTRA", "zz") + chunk("SITE", chunk("NOTE", "n") + url_chunk + time_chunk) + good,
         {"a.b", "http://good.test/"},
         false},
        {"SITE length past the file",
         good + "SITE" + le32(0xFFFFFFF0) + url_chunk,
         {"http://good.test/"},
         true},
        {"header cut short", good + "SIT", {"http://good.test/"}, true},
    };
    for (const auto& c : cases) {
        // The probe is armed only around decode_history, so building the test bytes is not
        // counted.
        allocation_probe::arm();
        const DecodedHistory decoded = decode_history(c.bytes, utc_date);
        const std::size_t largest = allocation_probe::disarm();
        EXPECT_EQ(addresses_of(decoded.records), c.addresses) << c.name;
        EXPECT_EQ(decoded.damaged, c.damaged) << c.name;
        // Lengths are checked against what holds them before anything is reserved.
        EXPECT_LT(largest, 64u * 1024) << c.name;
    }
}

TEST(HistoryFile, EveryTruncationReadsAPrefixOfTheRecords) {
    const std::vector<VisitRecord> records = {{"http://a.test/", kTime}, {"http://bb.test/", kTime + 1}};
    const std::string bytes = encode_history(records);
    // The size of the first record alone; cutting exactly there ends on a chunk boundary.
    const std::size_t first_record = encode_history({records[0]}).size();
    for (std::size_t length = 0; length <= bytes.size(); ++length) {
        const DecodedHistory decoded = decode_history(std::string_view(bytes).substr(0, length), utc_date);
        ASSERT_LE(decoded.records.size(), records.size());
        for (std::size_t i = 0; i < decoded.records.size(); ++i)
            EXPECT_EQ(decoded.records[i], records[i]) << length;
        // Only cuts at chunk boundaries (empty, after the first record, the whole file) are clean;
        // every other length sets damaged.
        const bool whole = length == 0 || length == first_record || length == bytes.size();
        EXPECT_EQ(decoded.damaged, !whole) << length;
    }
}

TEST(HistoryFile, AFailedSaveKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir.file(kHistoryFileName);
    // FaultyFileSystem's flags make a save fail either while writing (disk_full) or at the rename
    // step (renames_fail).
    testing_support::FaultyFileSystem fs;
    AddressHistory history;
    history.RecordVisit("http://a.test/", kTime, kTime);
    ASSERT_TRUE(SaveHistory(fs, path, history));
    const std::string before = read_file_bytes(path);

    history.RecordVisit("http://b.test/", kTime, kTime);
    fs.disk_full = true;
    EXPECT_FALSE(SaveHistory(fs, path, history));
    fs.disk_full = false;
    fs.renames_fail = true;
    EXPECT_FALSE(SaveHistory(fs, path, history));
    // Neither failed save touched the file from the first save.
    EXPECT_EQ(read_file_bytes(path), before);
    // A failed save also removes its temporary file, leaving only the history file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
        << "no temporary file left";
}

// Writes half of every file, tells the test through a pipe, and waits to be killed.
class HaltingFileSystem : public tarn::FileSystem {
public:
    explicit HaltingFileSystem(int pipe) : pipe_(pipe) {}
    // Writes half of the bytes, reports on the pipe, then sleeps in pause() until killed, so this
    // save never returns.
    bool write_new_file(const std::string& path, std::string_view bytes, mode_t mode, bool) override {
        tarn::FileSystem::write_new_file(path, bytes.substr(0, bytes.size() / 2), mode, false);
        const char ready = 'h';
        // _exit rather than exit, so the forked child doesn't run the test process's exit handlers
        // or flush buffers it inherited.
        if (::write(pipe_, &ready, 1) != 1) _exit(3);
        for (;;) pause();
    }

private:
    int pipe_;
};

// Times kTime + i give distinct, ordered records that are all kept.
AddressHistory history_of(const std::string& host, int count) {
    AddressHistory history;
    for (int i = 0; i < count; ++i)
        history.RecordVisit("http://" + host + ".test/" + std::to_string(i), kTime + i, kTime + i);
    return history;
}

// Runs `save` in a child process that says on a pipe when it reached its point, and kills
// it with SIGKILL once it has said so `signals` times.
template <typename Save>
void kill_while_saving(Save save, int signals) {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // Child branch: it keeps only the write end and must end with _exit so it never returns into
    // the test runner.
    if (child == 0) {
        ::close(pipe_ends[0]);
        save(pipe_ends[1]);
        _exit(0);
    }
    ::close(pipe_ends[1]);
    char byte = 0;
    // Each read blocks until the child writes one byte, so the kill comes only after the child has
    // reported `signals` times.
    for (int i = 0; i < signals; ++i) ASSERT_EQ(::read(pipe_ends[0], &byte, 1), 1);
    kill(child, SIGKILL);
    int status = 0;
    // waitpid reaps the child, and its status shows whether the SIGKILL ended it.
    waitpid(child, &status, 0);
    ::close(pipe_ends[0]);
    EXPECT_TRUE(WIFSIGNALED(status));
}

TEST(HistoryFile, AKillDuringASaveLeavesTheOldFileOrTheNewOneWhole) {
    TempDir dir;
    const std::string path = dir.file(kHistoryFileName);
    const AddressHistory first = history_of("first", 20000);
    // The different host names make the two encodings differ, so the file's bytes show which save
    // produced them.
    const AddressHistory second = history_of("second-site", 20000);
    const std::string first_bytes = encode_history(first.records());
    const std::string second_bytes = encode_history(second.records());
    ASSERT_TRUE(SaveHistory(tarn::FileSystem::real(), path, first));

    // Killed in the middle of writing: the old file is there, whole, and the half-written
    // temporary file goes at the next start.
    kill_while_saving(
        [&](int pipe) {
            HaltingFileSystem halting(pipe);
            SaveHistory(halting, path, second);
        },
        1);
    EXPECT_EQ(read_file_bytes(path), first_bytes);
    // The old file plus the half-written temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
    // The clock returns a present just past the last record, so none of the first history is too
    // old to load.
    HistoryKeeper keeper(tarn::FileSystem::real(), dir.path(), [] { return kTime + 20000; });
    keeper.load();
    EXPECT_EQ(keeper.history().records(), first.records());
    // Loading removed the leftover temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    // Killed at whatever point a stream of saves has reached.
    for (int round = 1; round <= 6; ++round) {
        kill_while_saving(
            [&](int pipe) {
                for (int i = 0;; ++i) {
                    // Saves alternate between the two histories, so wherever the kill lands the
                    // file must equal one of them exactly.
                    SaveHistory(tarn::FileSystem::real(), path, i % 2 == 0 ? second : first);
                    const char saved = 's';
                    if (::write(pipe, &saved, 1) != 1) _exit(3);
                }
            },
            round);
        const std::string bytes = read_file_bytes(path);
        EXPECT_TRUE(bytes == first_bytes || bytes == second_bytes)
            << "round " << round << ": " << bytes.size();
    }
}

TEST(HistoryKeeper, ClearingAtExitEmptiesTheFileToo) {
    TempDir dir;
    // now is captured by reference, so advancing it changes the time the keeper stamps on the next
    // visit.
    std::int64_t now = kTime;
    HistoryKeeper keeper(tarn::FileSystem::real(), dir.path(), [&] { return now; });
    keeper.RecordVisit("http://a.test/");
    now += 10;
    keeper.RecordVisit("http://b.test/");
    // The keeper stamps each visit with its clock's present.
    EXPECT_EQ(keeper.history().records().back(), (VisitRecord{"http://b.test/", kTime + 10}));
    ASSERT_TRUE(keeper.save());
    EXPECT_EQ(decode_history(read_file_bytes(keeper.path()), utc_date).records.size(), 2u);

    // clear_at_exit empties both the history in memory and the file, so a new keeper loading the
    // same directory finds nothing.
    ASSERT_TRUE(keeper.clear_at_exit());
    EXPECT_TRUE(keeper.history().empty());
    HistoryKeeper next(tarn::FileSystem::real(), dir.path(), [&] { return now; });
    next.load();
    EXPECT_TRUE(next.history().empty());
}

}  // namespace
}  // namespace pelko
