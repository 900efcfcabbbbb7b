#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/fs/FileSystem.h"

#include "foundation/stream/BaseIStream.h"
#include "foundation/stream/BaseOStream.h"
#include "memo/MemoPackage.h"

namespace memo {

// A memo file (.pmo) that users save, mail and open: one package chunk per document of a
// page (the top document first), nothing between them. A store file is the one-package case.

// Reads package chunks until the end of the data. Throws IOException when a chunk is cut
// or a picture does not decode; a chunk that is no package ends the list.
std::vector<std::unique_ptr<MemoPackage>> read_memo_file(tarn::BaseIStream& in);

void write_memo_file(tarn::BaseOStream& out, const std::vector<const MemoPackage*>& packages);

// Writes one package as a store file (a single package chunk) through a temporary file
// and a rename: false, with the old file untouched, when it could not be written.
bool write_package_file(const MemoPackage& package, const std::string& path);

// The package of a store file's bytes, or of the file at `path`; null when there is none
// that holds a package with an address (missing, unreadable, cut or damaged: what to do with
// such a file is the store's business). Any thread.
std::unique_ptr<MemoPackage> package_from_bytes(std::string_view bytes);
std::unique_ptr<MemoPackage> read_package_file(tarn::FileSystem& fs, const std::string& path);

}  // namespace memo
