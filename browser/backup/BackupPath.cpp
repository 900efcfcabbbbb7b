/*
 * Maps a page address to a path under a backup folder. backup_pieces splits an address of the
 * given site into folder names and an escaped file name; prepare_backup_path then creates the
 * folders one by one without following links and answers the full file path for the caller to
 * write.
 */
#include "browser/backup/BackupPath.h"

#include <sys/stat.h>

#include <cerrno>

#include "browser/backup/AddressRules.h"
#include "foundation/util/FileName.h"

namespace pelko {

namespace {

// Pieces longer than this many bytes are refused.
constexpr std::size_t kMaxNameBytes = 255;

bool usable(std::string_view piece) {
    return !piece.empty() && piece.size() <= kMaxNameBytes && piece.find('\0') == std::string_view::npos;
}

}  // namespace

std::optional<std::vector<std::string>> backup_pieces(std::string_view site_root, std::string_view address) {
    const AddressParts parts = SplitAddress(address);
    // Only addresses of the given site are backed up; an address with no host never is.
    if (parts.host.empty() || parts.host != site_root) return std::nullopt;
    std::vector<std::string> pieces;
    std::string_view directory = parts.directory;
    while (!directory.empty()) {
        const std::size_t slash = directory.find('/');
        const std::string_view piece = directory.substr(0, slash);
        directory = slash == std::string_view::npos ? std::string_view{} : directory.substr(slash + 1);
        // Empty, "." and ".." folder names are dropped, so "a//b/../c" gives a, b and c and no
        // piece climbs above the folder.
        if (piece.empty() || piece == "." || piece == "..") continue;
        if (!usable(piece)) return std::nullopt;
        pieces.emplace_back(piece);
    }
    std::string file;
    if (parts.file == "." || parts.file == "..") {
        // The file name is kept even as "." or "..", in escaped form.
        file = parts.file == "." ? "%2E" : "%2E%2E";
    } else {
        for (char c : parts.file) {
            // Characters for which tarn::file_name_escape answers text are replaced by that text;
            // the others are kept.
            if (const char* escaped = tarn::file_name_escape(c))
                file += escaped;
            else
                file += c;
        }
    }
    if (!usable(file)) return std::nullopt;
    pieces.push_back(std::move(file));
    return pieces;
}

std::optional<std::string> prepare_backup_path(const std::string& folder,
                                               const std::vector<std::string>& pieces) {
    if (pieces.empty()) return std::nullopt;
    std::string path = folder;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        path += "/" + pieces[i];
        struct stat info {};
        // lstat rather than stat, so a symbolic link is seen as a link and not as its target.
        if (::lstat(path.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) return std::nullopt;  // a file, or a link that may lead out
            continue;
        }
        // Only a missing folder is created; any other lstat error, or a failed mkdir other than
        // one that finds the name already there, gives none.
        if (errno != ENOENT || (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)) return std::nullopt;
        // Checked again after creating, in case the name now holds something other than a folder.
        if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
    }
    path += "/" + pieces.back();
    // The file itself is replaced by a rename, which never follows a link there.
    return path;
}

}  // namespace pelko
