/*
 * Runs a page backup on a worker thread. Each address is turned into path pieces, its folders are
 * made, and the downloader fetches it there; the outcome of each address is counted into a Report.
 * The destructor cancels the downloader and joins the thread, so `run` and its callbacks never
 * outlive the fields they read.
 */
#include "browser/backup/BackupRunner.h"

#include "browser/backup/BackupPath.h"
#include "foundation/stream/DebugLog.h"

namespace pelko {

BackupRunner::BackupRunner(std::string folder, std::string site_root, std::vector<std::string> addresses,
                           FileDownloader::Settings settings)
    : folder_(std::move(folder)),
      site_root_(std::move(site_root)),
      addresses_(std::move(addresses)),
      downloader_(std::move(settings)) {}

// Cancelling first makes a fetch in progress end early. The join then waits for `run`, including
// its callbacks, before the members go away.
BackupRunner::~BackupRunner() {
    cancel();
    if (thread_.joinable()) thread_.join();
}

void BackupRunner::start(std::function<void(std::size_t, std::size_t)> progress,
                         std::function<void(Report)> finished) {
    // The thread stays joinable until the destructor joins it, so every start after the first is
    // ignored, even once the work has finished.
    if (thread_.joinable()) return;
    progress_ = std::move(progress);
    finished_ = std::move(finished);
    // The callbacks are stored before the thread exists, so `run` reads them without a lock.
    thread_ = std::thread([this] { run(); });
}

void BackupRunner::cancel() { downloader_.cancel(); }

void BackupRunner::run() {
    Report report;
    for (std::size_t i = 0; i < addresses_.size(); ++i) {
        const std::string& address = addresses_[i];
        if (const auto pieces = backup_pieces(site_root_, address)) {
            const std::optional<std::string> path = prepare_backup_path(folder_, *pieces);
            tarn::dlog() << "Download to:" << path.value_or("(refused)") << "\n";
            const FileDownloader::Result result =
                path ? downloader_.fetch(address, *path) : FileDownloader::Result::Failed;
            // A cancel stops the loop at once: the remaining addresses are counted nowhere, and no
            // progress is reported for this one.
            if (result == FileDownloader::Result::Cancelled) {
                report.cancelled = true;
                break;
            }
            if (result == FileDownloader::Result::Written)
                ++report.written;
            else
                ++report.failed;
        } else {
            // `backup_pieces` refuses addresses of other sites and those with pieces no file
            // system takes.
            ++report.skipped;
        }
        if (progress_) progress_(i + 1, addresses_.size());
    }
    if (finished_) finished_(report);
}

}  // namespace pelko
