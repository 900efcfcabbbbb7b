#pragma once

#include <string>

namespace pelko {

// The address or file a start names, made independent of the folder the start ran in: a
// relative name of an existing file becomes its absolute path (the running instance may
// have another working folder). A local "file://" URI of an Internet shortcut (".url") or
// memo file (".pmo") becomes its path, as the desktop hands files to an associated program
// as URIs and those files are read, not shown. Anything else (addresses, absolute paths,
// names of no file) is kept as given. UTF-8. Plain logic.
std::string resolve_target(const std::string& target, const std::string& working_folder);

}  // namespace pelko
