/*
 * Runs FileDownloader and BackupRunner against a local HTTP server. The downloader writes the
 * target only when a whole answer within max_bytes arrives, following a redirect. Otherwise it
 * reports Failed, TooLarge or Cancelled and leaves the existing file as it was. BackupRunner
 * reports through progress and report callbacks. The test records them under a mutex and waits on
 * a condition variable for the report.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "browser/backup/BackupRunner.h"
#include "browser/backup/FileDownloader.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"

using pelko::FileDownloader;
using testing_support::LocalHttpServer;

TEST(FileDownloader, KeepsOnlyWholeAnswersAndNeverTouchesTheOldFileOtherwise) {
    LocalHttpServer server;
    ASSERT_TRUE(server.running());
    server.put("/ok.gif", LocalHttpServer::Response::of("image/gif", "GIF89a-bytes"));
    auto short_body = LocalHttpServer::Response::of("text/plain", "only part");
    // The header promises 1000 bytes but only nine arrive, so the answer is incomplete.
    short_body.declared_length = 1000;
    server.put("/short", short_body);
    // 5000 bytes exceed the max_bytes of 4096 set below, which gives TooLarge.
    server.put("/big", LocalHttpServer::Response::of("text/plain", std::string(5000, 'b')));
    auto moved = LocalHttpServer::Response::of("text/plain", "");
    moved.status = 302;
    // Because this case expects Written with the gif's bytes, the redirect to /ok.gif must be
    // followed.
    moved.extra_headers = "Location: /ok.gif\r\n";
    server.put("/moved", moved);
    auto error = LocalHttpServer::Response::of("text/plain", "broken");
    error.status = 500;
    server.put("/error", error);

    const struct {
        std::string address;
        FileDownloader::Result result;
        std::string content;  // of the target afterwards
    } cases[] = {
        {server.base() + "/ok.gif", FileDownloader::Result::Written, "GIF89a-bytes"},
        {server.base() + "/moved", FileDownloader::Result::Written, "GIF89a-bytes"},
        {server.base() + "/missing", FileDownloader::Result::Failed, "old"},
        {server.base() + "/error", FileDownloader::Result::Failed, "old"},
        {server.base() + "/short", FileDownloader::Result::Failed, "old"},
        {server.base() + "/big", FileDownloader::Result::TooLarge, "old"},
        {"file:///etc/hostname", FileDownloader::Result::Failed, "old"},
        {"http://127.0.0.1:1/refused", FileDownloader::Result::Failed, "old"},
    };
    // Each case gets a fresh folder and a target already holding "old", so content still equal to
    // "old" shows the file was untouched.
    for (const auto& c : cases) {
        testing_support::TempDir dir;
        const std::string path = dir.file("target");
        testing_support::write_file_bytes(path, "old");
        FileDownloader::Settings settings;
        settings.max_bytes = 4096;
        FileDownloader downloader(settings);
        EXPECT_EQ(downloader.fetch(c.address, path), c.result) << c.address;
        EXPECT_EQ(testing_support::read_file_bytes(path), c.content) << c.address;
    }
}

TEST(FileDownloader, SendsTheBrowsersAgentAndStopsWhenCancelled) {
    LocalHttpServer server;
    server.put("/a", LocalHttpServer::Response::of("text/plain", "a"));
    testing_support::TempDir dir;
    FileDownloader::Settings settings;
    settings.user_agent = "Pelko/1.0 test";
    FileDownloader downloader(settings);
    ASSERT_EQ(downloader.fetch(server.base() + "/a", dir.file("a")), FileDownloader::Result::Written);
    ASSERT_EQ(server.requests().size(), 1u);
    // The agent from Settings must appear as a complete header line of the recorded request.
    EXPECT_NE(server.requests()[0].headers.find("User-Agent: Pelko/1.0 test\r\n"), std::string::npos);

    // A fetch started after cancel() returns Cancelled, so cancelling also affects later fetches
    // on the same downloader.
    downloader.cancel();
    EXPECT_EQ(downloader.fetch(server.base() + "/a", dir.file("b")), FileDownloader::Result::Cancelled);
}

TEST(BackupRunner, SavesTheSitesFilesInTheServersFoldersAndSkipsOthers) {
    LocalHttpServer server;
    server.put("/", LocalHttpServer::Response::of("text/html", "<p>top</p>"));
    server.put("/img/a.gif", LocalHttpServer::Response::of("image/gif", "gif"));
    testing_support::TempDir dir;
    const std::string site = server.base();
    // The four addresses should give a written page, a written picture, a missing file that fails,
    // and an address on another site that is skipped.
    pelko::BackupRunner runner(
        dir.path(), site, {site + "/", site + "/img/a.gif", site + "/gone.js", "http://elsewhere.test/x.gif"},
        {});
    std::vector<std::size_t> progress;
    std::optional<pelko::BackupRunner::Report> report;
    std::mutex mutex;
    std::condition_variable changed;
    runner.start(
        [&](std::size_t done, std::size_t) {
            std::lock_guard lock(mutex);
            progress.push_back(done);
        },
        [&](pelko::BackupRunner::Report r) {
            std::lock_guard lock(mutex);
            report = r;
            changed.notify_all();
        });
    std::unique_lock lock(mutex);
    // Waits up to 60 seconds; the predicate also covers a report that arrived before the wait
    // began.
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return report.has_value(); }));
    EXPECT_EQ(report->written, 2u);
    EXPECT_EQ(report->failed, 1u);
    EXPECT_EQ(report->skipped, 1u);
    EXPECT_FALSE(report->cancelled);
    // One progress call per address, with done counting from 1 to 4 over skipped and failed
    // addresses too.
    EXPECT_EQ(progress, (std::vector<std::size_t>{1, 2, 3, 4}));
    // The site root is saved as index.html, and /img/a.gif keeps its folder below the backup
    // folder.
    EXPECT_EQ(testing_support::read_file_bytes(dir.file("index.html")), "<p>top</p>");
    EXPECT_EQ(testing_support::read_file_bytes(dir.file("img/a.gif")), "gif");
    EXPECT_FALSE(std::filesystem::exists(dir.file("gone.js")));
}
