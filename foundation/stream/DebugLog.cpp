/*
 * Lets the log be used as an ordinary stream. Insertions reach write_raw unbuffered, and each
 * thread's pieces wait in a thread-local string until a newline completes a line. emit then
 * converts that line to UTF-8 and sends it to stderr and the sink under one mutex.
 */
#include "foundation/stream/DebugLog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/util/ShiftJis.h"

namespace tarn {

DebugLog& DebugLog::instance() {
    static DebugLog log;
    return log;
}

// The stream is unbuffered, so every insertion reaches write_raw at once; text mode formats
// numbers.
DebugLog::DebugLog() : BaseOStream(false, false) { set_output_text_mode(true); }

void DebugLog::enable_from_environment(const char* variable) {
    const char* value = std::getenv(variable);
    if (value != nullptr && std::strcmp(value, "1") == 0) set_enabled(true);
}

void DebugLog::set_capture(std::function<void(const std::string&)> sink) {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
    capturing_ = static_cast<bool>(sink_);
}

bool DebugLog::write_raw(const char* bytes, std::size_t count) {
    // With no output enabled the bytes are dropped, not kept for later.
    if (!enabled_ && !capturing_) return true;
    thread_local std::string pending;
    pending.append(bytes, count);
    std::size_t start = 0;
    for (std::size_t nl = pending.find('\n'); nl != std::string::npos;
         nl = pending.find('\n', start)) {
        emit(pending.substr(start, nl + 1 - start));
        start = nl + 1;
    }
    pending.erase(0, start);
    return true;
}

void DebugLog::emit(const std::string& line) {
    std::string text = to_utf8(line);
    // The sink runs while the mutex is held, so it must not write to this log.
    std::lock_guard lock(mutex_);
    if (enabled_) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }
    if (sink_) sink_(text);
}

}  // namespace tarn
