#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "layer/edit/FrameDocument.h"
#include "memo/LocalMemoStore.h"

namespace layer {

// The addresses whose packages make up a page's memo file: the top document's, then every
// frame's, depth first in frame order; documents without an address are left out.
std::vector<std::string> page_memo_addresses(const FrameDocument& top);

// Writes the packages of those addresses, in that order, as one memo file (.pmo, a UTF-8
// path) through a temporary file renamed into place. An address the store holds no package
// for is written as an empty package of that address (the store is not changed). False, with
// the old file untouched, when it could not be written. UI thread only (the store is).
bool write_page_memo_file(const std::string& path, const std::vector<std::string>& addresses,
                          memo::LocalMemoStore& store);

// The suggested name of a memo file or picture: the page title without the characters that
// file names cannot hold on every system (\ / : ? * < > |).
std::string memo_file_stem(std::string_view title);

}  // namespace layer
