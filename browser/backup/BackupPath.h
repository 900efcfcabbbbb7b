#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelko {

// Where a page backup keeps the file of an address: below the chosen folder, in the server's
// folders. "s://h/a/b/c.php?x=1" of the site "s://h" is "a/b/c.php%3Fx=1"; "s://h/" is
// "index.html". Only files of the page's own site are kept (the host part must equal the
// site root exactly, and a site without a host keeps nothing).
//
// Nothing may land outside the folder: empty, "." and ".." folder pieces are dropped, and the
// file name has \ / : ? * < > | escaped as %5C %2F %3A %3F %2A %3C %3E %7C (no extension is
// added); a file name of "." or ".." is escaped as %2E. Pieces holding a NUL character, or
// longer than a file system takes, refuse the address. The pieces are UTF-8, as the page
// gave them.
std::optional<std::vector<std::string>> backup_pieces(std::string_view site_root, std::string_view address);

// Makes the folders of `pieces` (all but the last) below `folder` where missing and answers
// the file's path. A piece that exists as anything but a real folder (a file, or a symbolic
// link, which could lead out of the folder) refuses the path: none.
std::optional<std::string> prepare_backup_path(const std::string& folder,
                                               const std::vector<std::string>& pieces);

}  // namespace pelko
