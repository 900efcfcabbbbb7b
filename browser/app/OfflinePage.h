#pragma once

#include <string>

namespace pelko {

// Working offline: which addresses would go to the network, and the page a tab shows in
// place of one that was refused. Plain logic.

// True for the schemes the network serves (http, https, ftp, ws, wss; any case). Local files,
// about:, data: and the program's own pages are not network addresses.
bool is_network_address(const std::string& uri);

// The page shown instead of `uri` (UTF-8) while working offline: says why the page cannot be
// shown and how to go online again. The address is escaped, so a page's address never
// becomes markup.
std::string offline_page(const std::string& uri);

}  // namespace pelko
