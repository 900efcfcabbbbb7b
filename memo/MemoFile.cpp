/*
 * Moves memo packages between streams, byte strings and files. A memo stream holds packages back
 * to back and is read until one fails to read. A package file holds one package: it is written
 * through an atomic file stream, and read whole into memory before it is parsed.
 */
#include "memo/MemoFile.h"

#include "foundation/stream/AtomicFileStream.h"
#include "foundation/stream/IOException.h"
#include "foundation/stream/MemoryStream.h"

namespace memo {

std::vector<std::unique_ptr<MemoPackage>> read_memo_file(tarn::BaseIStream& in) {
    std::vector<std::unique_ptr<MemoPackage>> packages;
    for (;;) {
        auto package = std::make_unique<MemoPackage>();
        // A package that fails to read, such as a cut-off last one, ends the list; the packages
        // before it are kept.
        if (!package->read(in)) break;
        packages.push_back(std::move(package));
    }
    return packages;
}

void write_memo_file(tarn::BaseOStream& out, const std::vector<const MemoPackage*>& packages) {
    for (const MemoPackage* package : packages) package->write(out);
}

bool write_package_file(const MemoPackage& package, const std::string& path) {
    try {
        tarn::AtomicFileStream file(path);
        package.write(file);
        return file.commit();
    } catch (const tarn::IOException&) {
        return false;
    }
}

std::unique_ptr<MemoPackage> package_from_bytes(std::string_view bytes) {
    auto package = std::make_unique<MemoPackage>();
    try {
        tarn::MemoryStream in(bytes);
        // A package without an address counts as unreadable, just like one whose read throws an
        // IOException.
        if (!package->read(in) || package->address.empty()) return nullptr;
    } catch (const tarn::IOException&) {
        return nullptr;
    }
    return package;
}

std::unique_ptr<MemoPackage> read_package_file(tarn::FileSystem& fs, const std::string& path) {
    std::string bytes, error;
    // A missing file and an unreadable one both give null; the error text is dropped.
    if (!fs.read_file(path, bytes, error)) return nullptr;
    return package_from_bytes(bytes);
}

}  // namespace memo
