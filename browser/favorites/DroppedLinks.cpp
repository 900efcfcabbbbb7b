/*
 * Turns dropped link data into DroppedLink records and files them into a favorites folder.
 * `parse_uri_list` takes one address per line and skips lines starting with '#';
 * `parse_link_with_title` takes an address line followed by a title line. `drop_into` handles each
 * link in turn. A dropped folder fails, and an existing shortcut file is copied. Anything else
 * becomes a new link named from its title, from its local file name, or from its address.
 */
#include "browser/favorites/DroppedLinks.h"

#include <sys/stat.h>

#include "browser/favorites/FavoriteName.h"
#include "foundation/util/ShiftJis.h"

namespace pelko {

namespace {

// Trailing CRs go, so CRLF lines work; tabs are kept.
std::string_view trim_line(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    return line;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::vector<DroppedLink> parse_uri_list(std::string_view text) {
    std::vector<DroppedLink> links;
    // A last line without '\n' is still read: `end` becomes the size, and `start` moves past it,
    // ending the loop.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = trim_line(text.substr(start, end - start));
        start = end + 1;
        // A line holding a NUL is dropped whole.
        if (!line.empty() && line.front() != '#' && line.find('\0') == std::string_view::npos)
            links.push_back({std::string(line), {}});
    }
    return links;
}

std::optional<DroppedLink> parse_link_with_title(std::string_view text) {
    const std::size_t end = text.find('\n');
    std::string_view uri = trim_line(text.substr(0, end));
    if (uri.empty()) return std::nullopt;
    std::string_view title = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Only the second line is the title; later lines are ignored.
    title = trim_line(title.substr(0, title.find('\n')));
    return DroppedLink{std::string(uri), std::string(title)};
}

std::optional<std::string> local_path_of(std::string_view uri) {
    constexpr std::string_view kScheme = "file://";
    if (uri.substr(0, kScheme.size()) != kScheme) return std::nullopt;
    std::string_view rest = uri.substr(kScheme.size());
    // "file:///path" or "file://localhost/path"; another host is another machine.
    if (rest.substr(0, 9) == "localhost") rest.remove_prefix(9);
    if (rest.empty() || rest.front() != '/') return std::nullopt;
    // Query and fragment are cut before decoding, so an escaped "%23" still becomes '#' inside the
    // path.
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string path;
    for (std::size_t at = 0; at < rest.size(); ++at) {
        // An incomplete or non-hex escape is copied as written.
        if (rest[at] == '%' && at + 2 < rest.size() && hex_value(rest[at + 1]) >= 0 &&
            hex_value(rest[at + 2]) >= 0) {
            const char byte = static_cast<char>(hex_value(rest[at + 1]) * 16 + hex_value(rest[at + 2]));
            // An escaped NUL refuses the address, since the path is passed to stat as a C string.
            if (byte == '\0') return std::nullopt;
            path += byte;
            at += 2;
        } else {
            path += rest[at];
        }
    }
    return path;
}

std::string name_for_address(std::string_view uri) {
    const std::size_t scheme = uri.find("://");
    if (scheme != std::string_view::npos) uri.remove_prefix(scheme + 3);
    std::string name(uri);
    for (char& c : name)
        if (c == '/') c = ' ';
    return name;
}

std::vector<FileOutcome> drop_into(tarn::FileSystem& fs, const std::string& folder,
                                   const std::vector<DroppedLink>& links, PathOrder& order) {
    std::vector<FileOutcome> outcomes;
    for (const DroppedLink& link : links) {
        std::optional<std::string> local = local_path_of(link.uri);
        struct stat st {};
        // A link with no local path, or whose path stat cannot read, counts as missing.
        const bool exists = local && ::stat(local->c_str(), &st) == 0;
        if (exists && S_ISDIR(st.st_mode)) {
            outcomes.push_back({FileResult::Failed, {}});
            continue;
        }
        if (exists && S_ISREG(st.st_mode) && is_shortcut_name(*local)) {
            outcomes.push_back(copy_into(*local, folder, order));
            continue;
        }
        std::string name = link.title;
        // An empty result from `safe_file_name` means the name is unusable; the fallbacks are the
        // last piece of the local path, then the address.
        if (safe_file_name(name).empty() && local)
            name = display_name(local->substr(local->rfind('/') + 1), false);
        if (safe_file_name(name).empty()) name = name_for_address(link.uri);
        // The address is stored in the form `to_sjis` gives it.
        outcomes.push_back(add_dropped_link(fs, folder, name, tarn::to_sjis(link.uri), order));
    }
    return outcomes;
}

}  // namespace pelko
