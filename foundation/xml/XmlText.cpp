/*
 * Escapes a text for a double-quoted attribute in one pass over its bytes; the seven listed bytes
 * become entities or references, so the output is never shorter than the input.
 */
#include "foundation/xml/XmlText.h"

namespace tarn {

std::string xml_escape_attribute(std::string_view text) {
    std::string out;
    // Reserving the input size is enough when nothing is escaped; each entity grows the string
    // past it.
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\t':
                out += "&#9;";
                break;
            case '\n':
                out += "&#10;";
                break;
            case '\r':
                out += "&#13;";
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

}  // namespace tarn
