/*
 * Writes and reads the INI-style text of ".url" shortcut files. shortcut_bytes builds a file's
 * contents for an address. shortcut_url_of scans the lines for the URL key inside the
 * InternetShortcut section. read_shortcut_url checks the file, reads it and parses it, answering
 * "about:blank" on any failure.
 */
#include "browser/favorites/InternetShortcut.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "foundation/fs/FileSystem.h"

namespace pelko {

namespace {

// A shortcut is a few lines; a file this large is something else wearing the extension.
constexpr off_t kMaxShortcutFile = 16 * 1024 * 1024;

std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    // The sizes are compared first, so std::equal never reads past the end of `b`.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::string shortcut_bytes(std::string_view address) {
    // The address goes into both lines exactly as given.
    std::string text = "[DEFAULT]\r\nBASEURL=";
    text += address;
    text += "\r\n[InternetShortcut]\r\nURL=";
    text += address;
    text += "\r\n";
    return text;
}

std::optional<std::string> shortcut_url_of(std::string_view bytes) {
    bool in_section = false;
    for (std::size_t start = 0; start < bytes.size();) {
        // Lines are split at LF only. The CR of a CR LF end is removed by trim.
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = trim(bytes.substr(start, end - start));
        start = end + 1;
        // Lines starting with ';' are comments.
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // Any other header, including [DEFAULT] and a '[' line with no ']', leaves the
            // section. A URL key under BASEURL's section is therefore ignored.
            in_section = close != std::string_view::npos &&
                         equals_ignoring_case(trim(line.substr(1, close - 1)), "InternetShortcut");
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!in_section || equals == std::string_view::npos) continue;
        // The first URL key in the section wins.
        if (equals_ignoring_case(trim(line.substr(0, equals)), "URL"))
            return std::string(trim(line.substr(equals + 1)));
    }
    return std::nullopt;
}

std::string read_shortcut_url(const std::string& path_utf8) {
    // A FIFO or device named *.url would block or never end.
    struct stat st {};
    // The size is checked before reading, so a huge file is never loaded.
    if (::stat(path_utf8.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxShortcutFile)
        return "about:blank";
    std::string bytes;
    std::string error;
    if (!tarn::FileSystem::real().read_file(path_utf8, bytes, error)) return "about:blank";
    return shortcut_url_of(bytes).value_or("about:blank");
}

}  // namespace pelko
