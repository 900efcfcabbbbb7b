/*
 * Loads XML into a pugixml document with no encoding conversion. load reads the whole file and
 * hands the bytes to load_bytes. Any failure ends in set_error, which rewrites error_text_, while
 * a success clears it. locate turns a parse error's byte offset into a line and a position.
 */
#include "foundation/xml/XmlDocument.h"

#include <cstdint>

#include "foundation/stream/FileStream.h"
#include "foundation/stream/IOException.h"
#include "foundation/util/ShiftJis.h"
#include "foundation/util/TextFormat.h"

namespace tarn {

namespace {

// Bytes pass through untouched; tab and line ends inside attributes become blanks as the
// XML rules ask, escaped ones (&#9; &#10; &#13;) stay what they are.
constexpr unsigned kParseOptions = pugi::parse_default;

// Reads in 64 KiB blocks until a short read marks the end; an IOException from opening or reading
// gives false, with whatever was already read left in bytes.
bool read_whole_file(const std::string& path, std::string& bytes) {
    try {
        FileStream file(path, Read | Binary);
        char block[65536];
        for (;;) {
            std::size_t got = file.read(block, sizeof block);
            bytes.append(block, got);
            if (got < sizeof block) break;
        }
        return true;
    } catch (const IOException&) {
        return false;
    }
}

// Line and position (both from 1) of a byte offset; a Shift_JIS pair counts once.
void locate(std::string_view bytes, std::size_t offset, int& line, int& position) {
    line = 1;
    position = 1;
    if (offset > bytes.size()) offset = bytes.size();
    for (std::size_t i = 0; i < offset; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\n') {
            ++line;
            position = 1;
            continue;
        }
        // A lead byte skips its trail byte only when that byte lies before the offset: for 'a', a
        // double-byte character, then 'b', offset 3 gives position 3.
        if (is_sjis_lead_byte(c) && i + 1 < offset) ++i;
        ++position;
    }
}

}  // namespace

bool XmlDocument::load(const std::string& path) {
    std::string bytes;
    if (!read_whole_file(path, bytes)) {
        // Dropping the earlier document makes root() null after a failed load.
        document_.reset();
        pugi::xml_parse_result result;
        result.status = pugi::status_file_not_found;
        set_error(result.status, 0, 0, result.description());
        return false;
    }
    return load_bytes(bytes);
}

bool XmlDocument::load_bytes(std::string_view bytes) {
    // pugixml's "utf8" means: take the bytes as they are, convert nothing.
    pugi::xml_parse_result result =
        document_.load_buffer(bytes.data(), bytes.size(), kParseOptions, pugi::encoding_utf8);
    if (result && document_.document_element()) {
        error_text_.clear();
        return true;
    }
    int line = 0;
    int position = 0;
    locate(bytes, static_cast<std::size_t>(result.offset < 0 ? 0 : result.offset), line, position);
    // A successful parse reaches this point only when it found no element, so the code and reason
    // are supplied here instead of being taken from result.
    unsigned code = result ? pugi::status_no_document_element : result.status;
    const char* reason = result ? "No document element found" : result.description();
    document_.reset();
    set_error(code, line, position, reason);
    return false;
}

void XmlDocument::set_error(unsigned code, int line, int position, const char* reason) {
    error_text_ = "Error:\r\n";
    error_text_ += format_text("Code = 0x%x\r\n", code);
    error_text_ += format_text("Source = Line : %d; Char : %d\r\n", line, position);
    error_text_ += format_text("Error Description = %s\r\n", reason);
}

}  // namespace tarn
