#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/fs/FileSystem.h"

namespace memo {

// The pages whose local changes the server has not stored yet, kept beside the package
// files so that they are still sent after a restart. The package chunk has no place for
// this and gets none: the same chunk goes to the server and into the memo files users pass
// on, where a "not sent" mark would be wrong.
//
// The file, "unsent.dat" in the memo folder, is one chunk "UNST": an unsigned 32-bit count,
// then that many string values (the store addresses, Shift_JIS). Older browsers list only
// "*.pmo" files and never see it. Any thread: plain functions over the file system.
inline constexpr char kUnsentFileName[] = "unsent.dat";

std::string encode_unsent_list(const std::vector<std::string>& addresses);
// The addresses of a file's bytes, up to the first one that cannot be read whole; none
// for bytes of another kind. Empty addresses are skipped.
std::vector<std::string> decode_unsent_list(std::string_view bytes);

// The list of the memo folder; empty when there is no file or it cannot be read.
std::vector<std::string> read_unsent_list(tarn::FileSystem& fs, const std::string& folder);
// Writes the list through a temporary file; an empty list removes the file. False (and
// "Failed to save <path>" in the debug log) when that fails; the old file then stays.
bool write_unsent_list(tarn::FileSystem& fs, const std::string& folder, const std::vector<std::string>& addresses);

}  // namespace memo
