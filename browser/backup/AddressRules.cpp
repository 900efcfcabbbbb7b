#include "browser/backup/AddressRules.h"

namespace pelko {

namespace {

// Replaces every occurrence of `from` until none is left (a single pass would leave
// "///" as "//").
void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        // Step back so that a replacement that forms a new occurrence is seen.
        at = at >= from.size() ? at - from.size() + 1 : 0;
    }
}

}  // namespace

AddressParts SplitAddress(std::string_view address) {
    AddressParts parts;
    std::ptrdiff_t host_end = 0;
    const std::size_t scheme = address.find("://");
    if (scheme != std::string_view::npos) {
        const std::size_t slash = address.find('/', scheme + 3);
        if (slash != std::string_view::npos) {
            parts.host = std::string(address.substr(0, slash));
            host_end = static_cast<std::ptrdiff_t>(slash);
        } else {
            host_end = -1;
        }
    }
    const std::size_t last = address.rfind('/');
    if (last == std::string_view::npos) return parts;
    const auto last_at = static_cast<std::ptrdiff_t>(last);
    if (last_at > host_end + 1)
        parts.directory = std::string(address.substr(static_cast<std::size_t>(host_end + 1),
                                                     static_cast<std::size_t>(last_at - host_end - 1)));
    if (last + 1 < address.size()) parts.file = std::string(address.substr(last + 1));
    return parts;
}

std::string ResolveAddress(std::string_view base, std::string_view reference) {
    std::string result;
    if (reference.find("://") != std::string_view::npos) {
        result = std::string(reference);
    } else {
        const AddressParts parts = SplitAddress(base);
        // Only the file name at the end of the base is the base's file: the same text
        // earlier in the address (a folder called like the file) stays.
        if (base.size() >= parts.file.size() && base.substr(base.size() - parts.file.size()) == parts.file)
            result = std::string(base.substr(0, base.size() - parts.file.size())) + std::string(reference);
        else
            result = std::string(base) + std::string(reference);
    }
    constexpr std::string_view kMarker = "--sd***fg----";
    replace_all(result, "\\", "");
    replace_all(result, "/./", "/");
    replace_all(result, "://", kMarker);
    replace_all(result, "//", "/");
    replace_all(result, kMarker, "://");
    return result;
}

std::string site_root(std::string_view address) {
    const std::size_t scheme = address.find("://");
    if (scheme == std::string_view::npos) return {};
    const std::size_t slash = address.find('/', scheme + 3);
    if (slash == std::string_view::npos) return {};
    return std::string(address.substr(0, slash));
}

}  // namespace pelko
