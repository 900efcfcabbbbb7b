#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>

#include "foundation/fs/FileSystem.h"

namespace testing_support {

// The real file system with faults a test switches on: a full disk (every new file fails),
// failing renames, files that cannot be read, and a hook that runs before each read (to
// hold a reader while another thread works).
class FaultyFileSystem : public tarn::FileSystem {
public:
    std::atomic<bool> disk_full{false};
    std::atomic<bool> renames_fail{false};
    std::atomic<int> writes{0};  // files written whole (renamed into place)

    void make_unreadable(const std::string& path) {
        std::lock_guard lock(mutex_);
        unreadable_.insert(path);
    }
    void on_read(std::function<void(const std::string&)> hook) {
        std::lock_guard lock(mutex_);
        on_read_ = std::move(hook);
    }

    bool read_file(const std::string& path, std::string& bytes, std::string& error) override {
        std::function<void(const std::string&)> hook;
        {
            std::lock_guard lock(mutex_);
            hook = on_read_;
            if (unreadable_.count(path)) {
                bytes.clear();
                error = "Input/output error";
                return false;
            }
        }
        if (hook) hook(path);
        return tarn::FileSystem::read_file(path, bytes, error);
    }
    bool write_new_file(const std::string& path, std::string_view bytes, mode_t mode, bool sync) override {
        if (disk_full) {
            // As a full disk does: the file appears, the bytes do not fit.
            tarn::FileSystem::write_new_file(path, {}, mode, false);
            return false;
        }
        return tarn::FileSystem::write_new_file(path, bytes, mode, sync);
    }
    bool rename(const std::string& from, const std::string& to) override {
        if (renames_fail) return false;
        if (!tarn::FileSystem::rename(from, to)) return false;
        ++writes;
        return true;
    }

private:
    std::mutex mutex_;
    std::set<std::string> unreadable_;
    std::function<void(const std::string&)> on_read_;
};

}  // namespace testing_support
