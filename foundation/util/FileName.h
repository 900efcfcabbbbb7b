#pragma once

#include <string>
#include <string_view>

namespace tarn {

// The package file name of a page address (Shift_JIS): the characters \ / : ? * < > |
// become %5C %2F %3A %3F %2A %3C %3E %7C, everything else (the percent sign too) stays,
// and ".pmo" follows. The second byte of a double-byte character is never taken for one
// of those characters. Both programs' stores name their files this way.
std::string file_name_for_address(std::string_view address);

}  // namespace tarn
