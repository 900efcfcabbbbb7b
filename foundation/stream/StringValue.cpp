/*
 * Encodes string values in both stream modes. In binary mode a 32-bit length goes first, written
 * by the stream's own insertion, then the raw bytes. In text mode the bytes go alone and are read
 * back as one token.
 */
#include "foundation/stream/StringValue.h"

#include <cstring>
#include <limits>

#include "foundation/stream/IOException.h"

namespace tarn {

void write_string(BaseOStream& output, std::string_view text) {
    if (output.text_mode()) {
        output << std::string(text);
        return;
    }
    if (text.size() > std::numeric_limits<std::uint32_t>::max())
        output.error("write error(write)");
    output << static_cast<std::uint32_t>(text.size());
    output.write(text.data(), text.size());
}

void read_string(BaseIStream& input, std::string& text) {
    if (input.text_mode()) {
        char token[1024];
        input.get_token(token, sizeof token);
        text = token;
        return;
    }
    std::uint32_t length = 0;
    input >> length;
    input.check_length(length, "read error(string length)");
    // Allocated only after check_length accepted the length.
    std::string bytes(length, '\0');
    std::size_t got = input.read(bytes.data(), length);
    bytes.resize(got);
    // Copying through c_str stops at the first NUL: the bytes "ab\0cd" give "ab".
    text.assign(bytes.c_str());
}

}  // namespace tarn
