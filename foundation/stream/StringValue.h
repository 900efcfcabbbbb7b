#pragma once

#include <string>
#include <string_view>

#include "foundation/stream/BaseIStream.h"
#include "foundation/stream/BaseOStream.h"

namespace tarn {

// A string value: binary mode writes a 32-bit length, then the bytes, no terminator;
// text mode writes the bytes alone.
void write_string(BaseOStream& output, std::string_view text);

// Binary mode reads a length and that many bytes; the value ends at the first NUL byte.
// A length larger than the bytes that can follow throws IOException before anything is
// reserved. Text mode reads one token of at most 1023 characters.
void read_string(BaseIStream& input, std::string& text);

}  // namespace tarn
