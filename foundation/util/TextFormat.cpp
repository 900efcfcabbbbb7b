/*
 * Builds std::string results from printf formats: format_text writes into a 256-byte stack buffer
 * and formats a second time, into an exactly sized string, only when the result is longer.
 */
#include "foundation/util/TextFormat.h"

#include <cstdarg>
#include <cstdio>

namespace tarn {

std::string format_text(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string text;
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
        text.assign(small, static_cast<std::size_t>(n));
    } else if (n >= 0) {
        // n excludes the terminator, so one more byte is needed for the second pass; a negative n
        // (a format error) leaves the text empty.
        text.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(n));
    }
    va_end(again);
    return text;
}

std::string to_text(int value) { return format_text("%d", value); }
std::string to_text(float value) { return format_text("%f", static_cast<double>(value)); }
std::string to_text(double value) { return format_text("%f", value); }

}  // namespace tarn
