#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "browser/backup/FileDownloader.h"

namespace pelko {

// Saves the files of a page backup one after another on a thread of its own: each address
// gets its path below the folder (`backup_pieces`, `prepare_backup_path`) and is fetched
// there; addresses of other sites are skipped.
//
// Threads: `start` once, from the owner's thread. `progress` runs on the runner's thread after
// each address (files handled so far, of all), `finished` once at the end (files written,
// whether cancelled); neither may touch widgets (post to the main loop). `cancel` may be called
// from any thread; the destructor cancels and joins, so the callbacks never run after it.
class BackupRunner {
public:
    struct Report {
        std::size_t written = 0;
        std::size_t failed = 0;   // files of the site that could not be saved
        std::size_t skipped = 0;  // addresses of other sites
        bool cancelled = false;
    };

    BackupRunner(std::string folder, std::string site_root, std::vector<std::string> addresses,
                 FileDownloader::Settings settings);
    ~BackupRunner();
    BackupRunner(const BackupRunner&) = delete;
    BackupRunner& operator=(const BackupRunner&) = delete;

    void start(std::function<void(std::size_t, std::size_t)> progress, std::function<void(Report)> finished);
    void cancel();

private:
    void run();

    std::string folder_;
    std::string site_root_;
    std::vector<std::string> addresses_;
    FileDownloader downloader_;
    std::function<void(std::size_t, std::size_t)> progress_;
    std::function<void(Report)> finished_;
    std::thread thread_;
};

}  // namespace pelko
