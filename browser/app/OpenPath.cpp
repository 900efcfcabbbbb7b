#include "browser/app/OpenPath.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "foundation/util/ShiftJis.h"

namespace pelko {

namespace {

// A shortcut is a few lines; more than this is no shortcut worth reading.
constexpr std::size_t kMaxShortcutFile = 64 * 1024;

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::string_view path_extension(std::string_view text) {
    std::size_t separator = text.find_last_of("/\\");
    std::string_view name = separator == std::string_view::npos ? text : text.substr(separator + 1);
    std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

PathKind classify_path(std::string_view text) {
    for (std::string_view prefix : {"http:", "https:", "ftp:", "file:"}) {
        if (starts_with(text, prefix)) return PathKind::Address;
    }
    std::string_view extension = path_extension(text);
    if (extension == ".pmo") return PathKind::MemoFile;
    if (extension == ".html" || extension == ".htm") return PathKind::HtmlFile;
    if (extension == ".url") return PathKind::Shortcut;
    return PathKind::Other;
}

std::string read_shortcut_url(const std::string& path_utf8) {
    std::string url = "about:blank";
    std::ifstream in(path_utf8, std::ios::binary);
    if (!in) return url;
    std::string content(kMaxShortcutFile, '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    content.resize(static_cast<std::size_t>(in.gcount()));

    bool in_section = false;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string_view line = trim(std::string_view(content).substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            std::size_t close = line.find(']');
            in_section = close != std::string_view::npos &&
                         equals_ignoring_case(trim(line.substr(1, close - 1)), "InternetShortcut");
            continue;
        }
        std::size_t equals = line.find('=');
        if (!in_section || equals == std::string_view::npos) continue;
        if (!equals_ignoring_case(trim(line.substr(0, equals)), "URL")) continue;
        std::string_view value = trim(line.substr(equals + 1));
        return std::string(value.substr(0, kMaxShortcutUrl));
    }
    return url;
}

bool open_path(std::string_view text, OpenPathHost& host) {
    const std::string address(text);
    switch (classify_path(text)) {
        case PathKind::MemoFile:
            host.import_memo_file(tarn::to_utf8(address));
            return true;
        case PathKind::Shortcut: {
            std::string url = read_shortcut_url(tarn::to_utf8(address));
            if (url.empty()) return false;
            host.open_in_new_tab(url);
            host.focus_active_layer();
            return false;
        }
        case PathKind::Address:
        case PathKind::HtmlFile:
        case PathKind::Other:
            break;
    }
    host.open_in_new_tab(address);
    return true;
}

}  // namespace pelko
