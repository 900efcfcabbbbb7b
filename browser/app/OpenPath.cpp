/*
 * Sorts a user-given text by prefix or extension and hands it to the host: memo files are
 * imported, shortcuts are read for their URL, and everything else opens as it is in a new tab.
 */
#include "browser/app/OpenPath.h"

#include "foundation/util/ShiftJis.h"

namespace pelko {

namespace {

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string_view path_extension(std::string_view text) {
    // Only the last component is searched, so a dot in a folder name, as in "a.b/c", gives no
    // extension.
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

bool open_path(std::string_view text, OpenPathHost& host) {
    const std::string address(text);
    switch (classify_path(text)) {
        case PathKind::MemoFile:
            // The host's import takes a UTF-8 path while the text is Shift_JIS, so it is converted
            // here.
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
    // Addresses, HTML files and anything else go to the host unconverted, as Shift_JIS.
    host.open_in_new_tab(address);
    return true;
}

}  // namespace pelko
