/*
 * Maps an address to the URI to load, and tells by its scheme prefix whether an address names a
 * local page.
 */
#include "browser/app/AddressUri.h"

#include <cctype>

namespace pelko {

namespace {

bool has_scheme(const std::string& address) {
    if (address.empty() || !std::isalpha(static_cast<unsigned char>(address[0]))) return false;
    for (std::size_t i = 1; i < address.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(address[i]);
        // "host:port" names no scheme.
        if (c == ':')
            return i + 1 >= address.size() || !std::isdigit(static_cast<unsigned char>(address[i + 1]));
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return false;
}

std::string file_uri(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        // Each byte outside this set is escaped separately: a blank becomes "%20", and each byte
        // of a multi-byte UTF-8 character gets its own escape.
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

}  // namespace

std::string uri_for_address(const std::string& address) {
    if (address.empty()) return address;
    if (address[0] == '/') return file_uri(address);
    if (has_scheme(address)) return address;
    return "http://" + address;
}

bool is_local_page(std::string_view address) {
    static constexpr std::string_view kSchemes[] = {"file:", "about:", "data:", "blob:"};
    for (std::string_view scheme : kSchemes) {
        if (address.size() < scheme.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < scheme.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(address[i])) == scheme[i];
        if (same) return true;
    }
    return false;
}

}  // namespace pelko
