#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pelko {

// The names of keys that assignments and the key box use, and the key values (GDK key
// values, which are X keysyms) they stand for. A name is a digit or an upper-case letter,
// standing for its own key, or one of the 80 names of the key-name table: the punctuation
// keys ("`", "MINUS", "=", "[", "]", ";", "'", ",", ".", "/", "\"), then "BACK" ..
// "F24". Key texts in the settings file hold these names, so they never change.
// Plain logic: any thread.

inline constexpr std::size_t kKeyNameCount = 80;

struct KeyName {
    std::string_view name;
    std::int32_t key;
};

// The table rows in order; `row` < kKeyNameCount.
KeyName key_name_row(std::size_t row);

// The key value of a name: a one-character digit or upper-case letter gives its own
// character code, a table name its key; -1 for anything else.
std::int32_t KeyCodeOfName(std::string_view name);

// The name of a key value: digits and upper-case letters give themselves, table keys their
// name; empty for any other value.
std::string NameOfKeyCode(std::int32_t key);

// The key value of a pressed key as names know it: lower-case letters as upper-case ones,
// and the keypad's navigation keys (the keypad without Num Lock) as the keys they copy:
// keypad Home as Home, keypad 5 as Clear, keypad Enter as Return, and so on.
std::int32_t normalized_key(std::uint32_t key_value);

}  // namespace pelko
