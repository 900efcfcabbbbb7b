#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "foundation/stream/BaseOStream.h"

namespace tarn {

// The process-wide debug log: a text-mode output stream whose lines (Shift_JIS, like every
// text of the model) go to standard error in UTF-8 when enabled, and to a capture sink when
// one is set (tests). Inserting never fails. Any thread may write; each thread's pieces
// are collected until its newline so that lines of different threads do not interleave.
class DebugLog : public BaseOStream {
public:
    static DebugLog& instance();

    void set_enabled(bool enabled) { enabled_ = enabled; }
    bool enabled() const { return enabled_; }
    // Enables the log when the variable is set to "1".
    void enable_from_environment(const char* variable);

    // Receives every complete line, converted to UTF-8, whether or not stderr is enabled.
    // An empty function removes the sink.
    void set_capture(std::function<void(const std::string&)> sink);

protected:
    bool write_raw(const char* bytes, std::size_t count) override;

private:
    DebugLog();
    void emit(const std::string& line);

    std::atomic<bool> enabled_{false};
    std::atomic<bool> capturing_{false};
    std::mutex mutex_;
    std::function<void(const std::string&)> sink_;
};

// Shorthand for chained insertions: dlog() << "Failed to load " << path << "\n";
inline DebugLog& dlog() { return DebugLog::instance(); }

}  // namespace tarn
