#pragma once

#include <string>

namespace tarn {

// printf-style formatting into a text of whatever length the result needs.
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Number-to-text as used when numbers are appended to messages and protocol strings:
// int with "%d", float and double with six decimals ("%f").
std::string to_text(int value);
std::string to_text(float value);
std::string to_text(double value);

inline std::string& append_text(std::string& text, int value) { return text += to_text(value); }
inline std::string& append_text(std::string& text, float value) { return text += to_text(value); }
inline std::string& append_text(std::string& text, double value) { return text += to_text(value); }
inline std::string& append_text(std::string& text, char value) { return text += value; }

}  // namespace tarn
