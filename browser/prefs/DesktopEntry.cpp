/*
 * Builds the text of Pelko's desktop entry for a program path and writes it into the user's
 * applications folder when GIO finds no entry with that id. exec_for quotes the path, text_for
 * wraps it in the fixed keys plus the MIME types of every association kind, and ensure writes the
 * result.
 */
#include "browser/prefs/DesktopEntry.h"

#include <gio/gdesktopappinfo.h>

#include "browser/prefs/FileAssociations.h"

namespace pelko {

std::optional<std::string> DesktopEntry::exec_for(const std::string& program_path) {
    // A desktop entry value is one line, so a path with a line break gets no entry.
    if (program_path.find_first_of("\n\r") != std::string::npos) return std::nullopt;
    // Inside double quotes the shell's special characters are escaped with a backslash;
    // then the value itself escapes backslashes, and a percent sign is doubled.
    std::string quoted = "\"";
    // Example: /opt/50%/a$b gives "/opt/50%%/a\\$b" %u.
    for (char c : program_path) {
        if (c == '%') {
            quoted += "%%";
        } else if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += "\\\\";  // an escaping backslash, itself escaped
            quoted += c == '\\' ? "\\\\" : std::string(1, c);
        } else {
            quoted += c;
        }
    }
    return quoted + "\" %u";
}

std::optional<std::string> DesktopEntry::text_for(const std::string& program_path) {
    const std::optional<std::string> exec = exec_for(program_path);
    if (!exec) return std::nullopt;
    std::string types;
    for (std::size_t i = 0; i < FileAssociations::kKindCount; ++i)
        for (std::string_view mime : FileAssociations::kind(i).mime_types) types += std::string(mime) + ";";
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.4\n"
           "Name=Pelko\n"
           "GenericName=Web Browser\n"
           "GenericName[ja]=Webブラウザ\n"
           "Exec=" +
           *exec +
           "\n"
           "Icon=web-browser\n"
           "Terminal=false\n"
           "StartupNotify=true\n"
           "Categories=Network;WebBrowser;\n"
           "MimeType=" +
           types + "\n";
}

bool DesktopEntry::ensure(const std::string& data_home, const std::string& program_path,
                          tarn::FileSystem& fs) {
    // An entry GIO already knows, installed or written earlier, is left as it is.
    if (GDesktopAppInfo* known = g_desktop_app_info_new(kId)) {
        g_object_unref(known);
        return true;
    }
    const std::optional<std::string> text = text_for(program_path);
    const std::string folder = data_home + "/applications";
    // Short-circuits: a path with a line break creates no folder, and the file is written only
    // once the folder exists.
    return text && fs.make_folders(folder) &&
           tarn::write_file_atomically(fs, folder + "/" + kId, *text, 0644);
}

}  // namespace pelko
