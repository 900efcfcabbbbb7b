#pragma once

#include <string>
#include <string_view>

#include "browser/favorites/PathOrder.h"
#include "foundation/fs/FileSystem.h"

namespace pelko {

// Files in the data folder and below it.
inline constexpr const char kFavoritesOrderFile[] = "favorite.dat";
inline constexpr const char kLinkOrderFile[] = "link.dat";
inline constexpr const char kLinksFolderName[] = "Links";
// The name of a new folder; taken names get " (2)", " (3)" and so on.
inline constexpr const char kNewFolderName[] = "新しいフォルダ";

// How a change to the favorites went.
enum class FileResult {
    Done,
    Exists,   // the name is taken: ask before replacing (folders are never replaced)
    BadName,  // nothing usable is left of the name
    Failed,   // the file system refused
};

struct FileOutcome {
    FileResult result = FileResult::Failed;
    std::string path;  // the entry's path afterwards (when Done)
};

// The changes the favorites menu, panel and link bar make to a favorites folder (UTF-8
// paths), keeping `order` in step: new entries are appended, renamed and moved ones keep
// their place, deleted ones leave it. User-interface thread only.

// Writes a shortcut for the address (Shift_JIS) named by `name` (made safe, ".url"
// appended) into `folder`. An existing shortcut of that name answers Exists unless
// `replace`. The file is replaced whole or not at all.
FileOutcome AddFavorite(tarn::FileSystem& fs, const std::string& folder, std::string_view name,
                        std::string_view address, bool replace, PathOrder& order);

// A link dropped onto a folder: a shortcut named after the link's name; a taken name gets a
// counter instead of replacing anything.
FileOutcome add_dropped_link(tarn::FileSystem& fs, const std::string& folder, std::string_view name,
                             std::string_view address, PathOrder& order);

// A file dropped onto a folder is copied in under its own name (with a counter when the
// name is taken).
FileOutcome copy_into(const std::string& source, const std::string& folder, PathOrder& order);

// "新しいフォルダ", or the first of "新しいフォルダ (2)", "(3)"... not taken in `parent`.
std::string new_folder_name(const std::string& parent);
FileOutcome create_new_folder(const std::string& parent, PathOrder& order);

// Renames in place, keeping a shortcut's extension: `name` is the new title.
FileOutcome rename_entry(const std::string& path, std::string_view name, bool replace, PathOrder& order);
// Moves a file or folder into `folder` under its own name. A folder cannot move into
// itself or below itself.
FileOutcome move_entry(const std::string& path, const std::string& folder, bool replace, PathOrder& order);
// Deletes a shortcut, or a folder with everything in it.
bool delete_entry(const std::string& path, PathOrder& order);

// Start-up: the order comes from "favorite.dat" (missing or unreadable: an empty order, so
// folders show in name order). The platform keeps no order of favorites of its own here:
// the file is that order, whatever the "sort like the platform" setting says.
void LoadFavoritesOrder(tarn::FileSystem& fs, const std::string& data_folder, PathOrder& order);
bool SaveFavoritesOrder(tarn::FileSystem& fs, const std::string& data_folder, const PathOrder& order);

}  // namespace pelko
