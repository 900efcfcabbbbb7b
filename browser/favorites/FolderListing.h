#pragma once

#include <string>
#include <vector>

#include "browser/favorites/PathOrder.h"

namespace pelko {

// One entry of a favorites folder as the menu, the panel and the link bar show it.
struct FolderEntry {
    std::string name;  // a shortcut's title (its file name without ".url") or the folder's name
    std::string path;  // full path, UTF-8
    bool is_folder = false;

    bool operator==(const FolderEntry&) const = default;
};

// The folder's subfolders and shortcut files (".url", compared without case), or with
// `files_only` its regular files of any kind, in name order (letters compared without
// case): the order the file manager shows, which stands for the folder's enumeration
// order. Leftovers of interrupted writes are not listed; a folder that cannot be read
// lists nothing.
std::vector<FolderEntry> enumerate_folder(const std::string& folder, bool files_only = false);

// The favorites of a folder in display order: first the entries the order names, in its
// order (paths compared exactly), then the others in name order, whose paths are appended
// to the order so that they keep their place from then on.
std::vector<FolderEntry> ListFolder(const std::string& folder, PathOrder& order);

// The link bar's entries: the files of the links folder. Paths of the order no longer
// present are dropped, new files are appended, and the entries follow the order.
std::vector<FolderEntry> link_entries(const std::string& links_folder, PathOrder& order);

}  // namespace pelko
