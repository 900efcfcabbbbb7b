#pragma once

#include <string>

namespace pelko {

// Deletes every file directly in `folder`; sub-folders and their contents stay. Errors on
// single files are skipped. Returns the number of files deleted. Any thread.
int empty_temp_folder(const std::string& folder);

}  // namespace pelko
