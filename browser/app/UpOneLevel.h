#pragma once

#include <optional>
#include <string>

namespace pelko {

// The address one level up from a page's address: the text before the last "/" that is
// not part of "//", searching from the second-to-last character when the address ends in
// "/" and from the last otherwise ("s://h/dir/sub/" → "s://h/dir", "s://h/dir" → "s://h").
// Nullopt when the search meets "//" or the start first ("s://h" stays), or nothing would
// be left. Shift_JIS or UTF-8 alike: a slash is never part of a double-byte character.
// Plain logic.
std::optional<std::string> up_one_level_address(const std::string& address);

}  // namespace pelko
