/*
 * Carries out the favorites-folder edits and keeps the PathOrder in step once each one succeeds.
 * Adds write shortcut bytes through tarn::write_file_atomically. Drops and copies pick an unused
 * name through free_path's counter. Renames and moves both go through moved, which chooses between
 * a plain rename and a rename that refuses to replace. In every function the order is touched only
 * after the file system call has succeeded, so a failure leaves the order as it was.
 */
#include "browser/favorites/FavoritesFolder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "browser/favorites/FavoriteName.h"
#include "browser/favorites/InternetShortcut.h"

namespace pelko {

namespace {

// Counters tried for a free name before giving up.
constexpr int kMaxCounter = 10000;

// lstat, so a dangling symbolic link still counts as a taken name.
bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// stat follows links, so a link to a folder counts as a folder.
bool is_folder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string parent_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The extension a rename keeps: a shortcut's (or any file's) last one, none for a folder.
std::string extension_of(const std::string& name, bool folder) {
    if (folder) return {};
    // A dot at position 0 marks a hidden name, not an extension.
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

// Renames without replacing what is there: Linux's rename replaces silently, where the
// favorites' users expect to be asked. Answers 0 or the error number.
int rename_keeping(const std::string& from, const std::string& to) {
    // With RENAME_NOREPLACE the kernel itself fails with EEXIST instead of replacing the target,
    // so no other program can slip in between a check and the rename.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // EINVAL or ENOSYS mean the flag or the call is not supported. Any other error is the real
    // answer.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: the check and the rename are two steps.
    if (exists(to)) return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

FileOutcome moved(const std::string& from, const std::string& to, bool replace, PathOrder& order) {
    // Renaming to the same path is Done without touching the disk or the order.
    if (from == to) return {FileResult::Done, to};
    const bool folder = is_folder(from);
    int error = 0;
    // A plain, replacing rename happens only for a file onto a non-folder. Whenever a folder is on
    // either side, rename_keeping is used, so a folder is never overwritten.
    if (replace && !folder && !is_folder(to)) {
        error = std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    } else {
        error = rename_keeping(from, to);
    }
    // ENOTEMPTY comes from a folder renamed onto a non-empty folder. It is reported as a taken
    // name.
    if (error == EEXIST || error == ENOTEMPTY) return {FileResult::Exists, to};
    if (error != 0) return {FileResult::Failed, {}};
    // PathOrder::rename also moves every path below a renamed folder.
    order.rename(from, to);
    return {FileResult::Done, to};
}

// `stem` + `extension` in `folder`, or with " (2)", " (3)"... when taken; empty when no
// counter helps.
std::string free_path(const std::string& folder, const std::string& stem, const std::string& extension) {
    for (int counter = 1; counter <= kMaxCounter; ++counter) {
        // Counter 1 has no suffix, so the names run "x.url", "x (2).url", "x (3).url".
        const std::string suffix = counter == 1 ? std::string() : " (" + std::to_string(counter) + ")";
        // The stem is cut again for each suffix so the whole name stays within 255 bytes. A
        // 251-byte ASCII stem fits with ".url", but is cut to 247 bytes for " (2).url".
        const std::string name = safe_file_name(stem, suffix + extension);
        if (name.empty()) return {};
        const std::string path = folder + "/" + name + suffix + extension;
        if (!exists(path)) return path;
    }
    return {};
}

}  // namespace

FileOutcome AddFavorite(tarn::FileSystem& fs, const std::string& folder, std::string_view name,
                        std::string_view address, bool replace, PathOrder& order) {
    const std::string stem = safe_file_name(name, kShortcutExtension);
    if (stem.empty()) return {FileResult::BadName, {}};
    const std::string path = folder + "/" + stem + kShortcutExtension;
    // With `replace`, an existing shortcut is overwritten whole by the atomic write.
    if (!replace && exists(path)) return {FileResult::Exists, path};
    if (!tarn::write_file_atomically(fs, path, shortcut_bytes(address))) return {FileResult::Failed, {}};
    order.append(path);
    return {FileResult::Done, path};
}

FileOutcome add_dropped_link(tarn::FileSystem& fs, const std::string& folder, std::string_view name,
                             std::string_view address, PathOrder& order) {
    const std::string stem = safe_file_name(name, kShortcutExtension);
    if (stem.empty()) return {FileResult::BadName, {}};
    // Unlike AddFavorite, a taken name gets a counter instead of being replaced.
    const std::string path = free_path(folder, stem, kShortcutExtension);
    if (path.empty()) return {FileResult::Exists, {}};
    if (!tarn::write_file_atomically(fs, path, shortcut_bytes(address))) return {FileResult::Failed, {}};
    order.append(path);
    return {FileResult::Done, path};
}

FileOutcome copy_into(const std::string& source, const std::string& folder, PathOrder& order) {
    const std::string name = name_of(source);
    const std::string extension = extension_of(name, false);
    // The extension is split off so the counter goes before it: "a.url" becomes "a (2).url". A
    // name without a dot gets the counter at its end.
    const std::string path = free_path(folder, name.substr(0, name.size() - extension.size()), extension);
    if (path.empty()) return {FileResult::Exists, {}};
    std::error_code ec;
    // copy_options::none makes the copy fail when the target exists, so a file created after
    // free_path looked is not overwritten.
    if (!std::filesystem::copy_file(source, path, std::filesystem::copy_options::none, ec))
        return {FileResult::Failed, {}};
    order.append(path);
    return {FileResult::Done, path};
}

std::string new_folder_name(const std::string& parent) {
    const std::string path = free_path(parent, kNewFolderName, {});
    return path.empty() ? std::string() : name_of(path);
}

FileOutcome create_new_folder(const std::string& parent, PathOrder& order) {
    // Another program may take the name between the look and the mkdir: try the next one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string name = new_folder_name(parent);
        if (name.empty()) return {FileResult::Exists, {}};
        const std::string path = parent + "/" + name;
        // If another program takes the name first, mkdir fails with EEXIST and the loop looks for
        // a new name, at most three times.
        if (::mkdir(path.c_str(), 0755) == 0) {
            order.append(path);
            return {FileResult::Done, path};
        }
        if (errno != EEXIST) return {FileResult::Failed, {}};
    }
    return {FileResult::Failed, {}};
}

FileOutcome rename_entry(const std::string& path, std::string_view name, bool replace, PathOrder& order) {
    const bool folder = is_folder(path);
    // The extension comes from the current name: renaming "a.url" to "foo" gives "foo.url".
    const std::string extension = extension_of(name_of(path), folder);
    const std::string stem = safe_file_name(name, extension);
    if (stem.empty()) return {FileResult::BadName, {}};
    return moved(path, parent_of(path) + "/" + stem + extension, replace, order);
}

FileOutcome move_entry(const std::string& path, const std::string& folder, bool replace, PathOrder& order) {
    // Refuses a move of a folder into itself or into any folder below it.
    if (is_same_or_below(folder, path)) return {FileResult::Failed, {}};
    return moved(path, folder + "/" + name_of(path), replace, order);
}

bool delete_entry(const std::string& path, PathOrder& order) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    if (ec) return false;
    // forget also drops every path below a deleted folder.
    order.forget(path);
    return true;
}

void LoadFavoritesOrder(tarn::FileSystem& fs, const std::string& data_folder, PathOrder& order) {
    order.load(fs, data_folder + "/" + kFavoritesOrderFile);
}

bool SaveFavoritesOrder(tarn::FileSystem& fs, const std::string& data_folder, const PathOrder& order) {
    return order.save(fs, data_folder + "/" + kFavoritesOrderFile);
}

}  // namespace pelko
