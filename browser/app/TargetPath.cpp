/*
 * Turns a start's target into an address or path that does not depend on the start's working
 * folder. resolve_target first tries path_of_file_uri for ".url" and ".pmo" files, then joins a
 * relative name with the working folder when a regular file is there.
 */
#include "browser/app/TargetPath.h"

#include <filesystem>
#include <system_error>

namespace pelko {

namespace {

// The value of one hex digit, -1 for any other character.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path of a local file URI, or empty.
std::string path_of_file_uri(const std::string& uri) {
    std::string rest;
    for (const char* prefix : {"file://localhost/", "file:///"}) {
        const std::string start(prefix);
        if (uri.compare(0, start.size(), start) == 0) {
            rest = uri.substr(start.size() - 1);
            break;
        }
    }
    // With a query or fragment the URI is not a plain path, and none is answered.
    if (rest.empty() || rest.find_first_of("?#") != std::string::npos) return {};
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        const int high = i + 2 < rest.size() ? hex_value(rest[i + 1]) : -1;
        const int low = high >= 0 ? hex_value(rest[i + 2]) : -1;
        // A "%" needs two hex digits after it; a short or bad escape, or "%00", rejects the whole
        // URI, so no NUL byte enters the path. "%20" gives a space.
        if (low < 0 || (high == 0 && low == 0)) return {};
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return path;
}

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string resolve_target(const std::string& target, const std::string& working_folder) {
    if (const std::string path = path_of_file_uri(target);
        !path.empty() && (ends_with(path, ".url") || ends_with(path, ".pmo")))
        return path;
    if (target.empty() || target[0] == '/' || working_folder.empty()) return target;
    std::error_code ec;
    std::filesystem::path candidate = std::filesystem::path(working_folder) / target;
    // An error counts as no file, so the target stays.
    if (!std::filesystem::is_regular_file(candidate, ec)) return target;
    // Normalizes by text: "/w/./a/../b" becomes "/w/b".
    return candidate.lexically_normal().string();
}

}  // namespace pelko
