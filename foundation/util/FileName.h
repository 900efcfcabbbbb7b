#pragma once

#include <string>
#include <string_view>

namespace tarn {

// The package file name of a page address (Shift_JIS): the characters \ / : ? * < > |
// become %5C %2F %3A %3F %2A %3C %3E %7C, everything else (the percent sign too) stays,
// and ".pmo" follows. The second byte of a double-byte character is never taken for one
// of those characters. Both programs' stores name their files this way.
std::string file_name_for_address(std::string_view address);

// The escape of one of the characters file names cannot hold on every system (see above),
// or null for any other character.
const char* file_name_escape(char c);

}  // namespace tarn

namespace tarn {

// The name under which a package file is kept on Linux: `file_name_for_address` converted
// to UTF-8. A name longer than the file system takes (255 bytes) keeps its start and ends
// in a hash of the whole name, so that long addresses still get a file of their own.
std::string package_file_name(std::string_view address);

// True for a name `package_file_name` can give ("*.pmo"); false for the other files that
// live beside package files (the search index, lists, what interrupted writes left).
bool is_package_file_name(std::string_view name);

}  // namespace tarn
