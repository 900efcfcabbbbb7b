#pragma once

#include <string>
#include <string_view>

namespace tarn {

// Escapes a text for a double-quoted attribute value of a file we write: &, <, > and " become
// entities, and tab, LF and CR character references, so that the reader gets back exactly
// these bytes (raw whitespace in an attribute would come back as a blank). Every other byte,
// Shift_JIS included, is kept.
std::string xml_escape_attribute(std::string_view text);

}  // namespace tarn
