#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "foundation/xml/XmlNode.h"

namespace tarn {

// A parsed XML file for reading settings files and lists. The bytes are kept as they are:
// a Shift_JIS file yields Shift_JIS texts, never converted. Writing is not done here:
// writers put their lines out as text through a stream.
//
// The document owns its nodes; XmlNode values taken from it die with it or with the next
// load. Not for concurrent use: one thread at a time.
class XmlDocument {
public:
    XmlDocument() = default;
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Loads the file. True on success (the error text is then empty); false for a file
    // that cannot be read or is not well-formed, with the error text set.
    bool load(const std::string& path);
    // The same for bytes already in memory.
    bool load_bytes(std::string_view bytes);

    // The four CR LF ended lines describing the last failed load:
    //   "Error:", "Code = 0x<code>", "Source = Line : <line>; Char : <position>",
    //   "Error Description = <reason>".
    // Line and position count from 1 (a Shift_JIS double-byte character is one position);
    // both are 0 when the file could not be read at all.
    const std::string& error_text() const { return error_text_; }

    // The document element; null when nothing is loaded.
    XmlNode root() const { return XmlNode(document_.document_element()); }

private:
    void set_error(unsigned code, int line, int position, const char* reason);

    pugi::xml_document document_;
    std::string error_text_;
};

}  // namespace tarn
