/*
 * Tests the debug log through its capture hook, which receives each completed line. Pieces written
 * with << gather until a newline, Shift_JIS input comes out as UTF-8, and a value written after a
 * newline starts the next line. Four threads writing 200 lines each deliver 800 lines that each
 * start with "thread ", so no line is split or mixed with another.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/stream/DebugLog.h"
#include "foundation/util/ShiftJis.h"

TEST(DebugLog, DeliversWholeLinesInUtf8) {
    std::vector<std::string> lines;
    tarn::dlog().set_capture([&](const std::string& line) { lines.push_back(line); });
    tarn::dlog() << "Failed to load " << std::string("/memo/\x83\x81\x83\x82.pmo") << "\n";
    tarn::dlog() << tarn::to_sjis("キャッシュに読み込みました") << "\n" << std::int32_t{5};
    tarn::dlog() << "\n";
    tarn::dlog().set_capture({});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Failed to load /memo/メモ.pmo\n");
    EXPECT_EQ(lines[1], "キャッシュに読み込みました\n");
    EXPECT_EQ(lines[2], "5\n");
}

TEST(DebugLog, LinesOfThreadsDoNotInterleave) {
    std::vector<std::string> lines;
    tarn::dlog().set_capture([&](const std::string& line) { lines.push_back(line); });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) tarn::dlog() << "thread " << std::int32_t{t} << " line " << std::int32_t{i} << "\n";
        });
    for (auto& th : threads) th.join();
    // The capture is cleared before the vector is read, so no later log call writes into it.
    tarn::dlog().set_capture({});
    ASSERT_EQ(lines.size(), 800u);
    for (const auto& line : lines) EXPECT_EQ(line.rfind("thread ", 0), 0u) << line;
}
