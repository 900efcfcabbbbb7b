/*
 * Turns a page address into the name of its package file. file_name_for_address escapes the
 * characters file systems refuse, keeping double-byte characters whole. package_file_name converts
 * that name to UTF-8 and shortens it to fit.
 */
#include "foundation/util/FileName.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "foundation/fs/FileSystem.h"
#include "foundation/util/Hash.h"
#include "foundation/util/ShiftJis.h"

namespace tarn {

const char* file_name_escape(char c) {
    switch (c) {
    case '\\': return "%5C";
    case '/': return "%2F";
    case ':': return "%3A";
    case '?': return "%3F";
    case '*': return "%2A";
    case '<': return "%3C";
    case '>': return "%3E";
    case '|': return "%7C";
    default: return nullptr;
    }
}

std::string file_name_for_address(std::string_view address) {
    std::string name;
    name.reserve(address.size() + 16);
    for (std::size_t i = 0; i < address.size(); ++i) {
        char c = address[i];
        // A lead byte takes the next byte with it unescaped, so a trail byte 0x5C is not taken for
        // '\'. A lead byte at the very end is handled alone.
        if (is_sjis_lead_byte(static_cast<unsigned char>(c)) && i + 1 < address.size()) {
            name += c;
            name += address[++i];
            continue;
        }
        if (const char* escaped = file_name_escape(c))
            name += escaped;
        else
            name += c;
    }
    name += ".pmo";
    return name;
}

}  // namespace tarn

namespace tarn {

namespace {
constexpr std::size_t kMaxNameBytes = 255;
}  // namespace

std::string package_file_name(std::string_view address) {
    std::string name = to_utf8(file_name_for_address(address));
    if (name.size() <= kMaxNameBytes) return name;
    char tail[32];
    std::snprintf(tail, sizeof tail, "~%016llx.pmo", static_cast<unsigned long long>(stable_hash(name)));
    // The tail is "~", 16 hex digits and ".pmo", 21 bytes, so 234 bytes of the name are kept.
    std::size_t keep = kMaxNameBytes - std::strlen(tail);
    // Do not cut a UTF-8 sequence in half.
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    return name.substr(0, keep) + tail;
}

bool is_package_file_name(std::string_view name) {
    return name.size() > 4 && name.substr(name.size() - 4) == ".pmo" && !is_temporary_name(name);
}

}  // namespace tarn
