/*
 * Lists a favorites folder and puts its entries in the user's order. enumerate_folder reads the
 * directory, filters the entries and sorts them with name_less. in_order then places the entries
 * the PathOrder names first and the rest after them, writing their paths into the order so that
 * later listings keep them in place. link_entries first prunes the order to the files still
 * present.
 */
#include "browser/favorites/FolderListing.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <unordered_map>

#include "browser/favorites/FavoriteName.h"
#include "foundation/fs/FileSystem.h"

namespace pelko {

namespace {

// Names compared letter by letter without case; names equal so compared fall back to
// their bytes, so that the order is total.
bool name_less(const FolderEntry& a, const FolderEntry& b) {
    const std::size_t common = std::min(a.path.size(), b.path.size());
    for (std::size_t i = 0; i < common; ++i) {
        // tolower works byte by byte, so only ASCII letters fold. UTF-8 characters compare by
        // their byte values.
        const int x = std::tolower(static_cast<unsigned char>(a.path[i]));
        const int y = std::tolower(static_cast<unsigned char>(b.path[i]));
        if (x != y) return x < y;
    }
    // When one path is a case-insensitive prefix of the other, the shorter one comes first.
    if (a.path.size() != b.path.size()) return a.path.size() < b.path.size();
    // For "A" against "a", the bytes decide: 'A' (0x41) sorts before 'a'.
    return a.path < b.path;
}

// The entries in `order`'s order, then the rest in their own order.
std::vector<FolderEntry> in_order(std::vector<FolderEntry> entries, PathOrder& order) {
    // The keys are views into `entries`. They stay valid because entries are only copied here, and
    // are moved only after the last lookup.
    std::unordered_map<std::string_view, std::size_t> index;
    for (std::size_t i = 0; i < entries.size(); ++i) index.emplace(entries[i].path, i);
    std::vector<bool> placed(entries.size(), false);
    std::vector<FolderEntry> list;
    list.reserve(entries.size());
    for (const std::string& path : order.paths()) {
        auto found = index.find(path);
        // A path repeated in the order is placed only once.
        if (found == index.end() || placed[found->second]) continue;
        placed[found->second] = true;
        list.push_back(entries[found->second]);
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (placed[i]) continue;
        // Changes the caller's order: new entries keep this place from now on.
        order.append(entries[i].path);
        list.push_back(std::move(entries[i]));
    }
    return list;
}

}  // namespace

std::vector<FolderEntry> enumerate_folder(const std::string& folder, bool files_only) {
    std::vector<FolderEntry> entries;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    // An unreadable folder sets `ec` at construction and lists nothing. A later error stops the
    // listing at that point.
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (tarn::is_temporary_name(name)) continue;
        std::error_code type_error;
        // A type that cannot be read counts as false, so that entry is skipped.
        const bool is_folder = it->is_directory(type_error);
        const bool is_file = it->is_regular_file(type_error);
        // With `files_only` any regular file is kept. Otherwise only folders and regular files
        // named ".url" are kept.
        if (files_only ? !is_file : !(is_folder || (is_file && is_shortcut_name(name)))) continue;
        entries.push_back({display_name(name, is_folder), folder + "/" + name, is_folder});
    }
    std::sort(entries.begin(), entries.end(), name_less);
    return entries;
}

std::vector<FolderEntry> ListFolder(const std::string& folder, PathOrder& order) {
    return in_order(enumerate_folder(folder), order);
}

std::vector<FolderEntry> link_entries(const std::string& links_folder, PathOrder& order) {
    std::vector<FolderEntry> files = enumerate_folder(links_folder, true);
    std::unordered_map<std::string_view, bool> present;
    for (const FolderEntry& entry : files) present.emplace(entry.path, true);
    // The order is pruned before in_order, while `files` is still intact for the views in
    // `present`.
    order.keep_if([&](const std::string& path) { return present.count(path) != 0; });
    return in_order(std::move(files), order);
}

}  // namespace pelko
