#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelko {

// Where a text typed into the address box leads. Texts are Shift_JIS.
struct AddressTarget {
    std::string address;  // the text itself, or the search template with the encoded words
    bool search = false;

    bool operator==(const AddressTarget&) const = default;
};

// The typed text made ready: every full-width blank (the double-byte character 0x81 0x40,
// found character by character) becomes a blank, and blanks at the end go.
std::string normalize_input(std::string_view text);

// True when a normalized text reads as search words rather than an address: a "." or "/"
// makes an address, unless a double-byte character or a blank after the first character
// makes it words again; a text holding "about:blank", or "localhost" itself, is an address.
bool reads_as_search(std::string_view normalized);

// The words as the query of a search address: a blank becomes "+", "?" is left out, the
// unreserved bytes (letters, digits, "-", ".", "_", "~") stay, and every other byte - both
// bytes of a double-byte character, "+", "&", "#", "%", "=" - becomes "%" and two
// upper-case hexadecimal digits.
std::string encode_search_words(std::string_view words);

// What the Enter key of the address box opens: nullopt for an empty text or blanks only.
// Search words, or a text starting with "?", become a search when the template is not
// empty; anything else is the address itself, without the blanks in front.
std::optional<AddressTarget> address_target(std::string_view text, std::string_view search_template);

}  // namespace pelko
