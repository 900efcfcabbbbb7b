/*
 * Gathers a page's document addresses by a depth-first walk of its frame tree, and writes the
 * packages for them as one memo file. An address the store has no package for gets a freshly made
 * empty package, so every address appears in the file in order. The file goes through an atomic
 * stream that replaces the target only on commit. A separate helper drops path-hostile characters
 * from a title.
 */
#include "layer/export/PageMemoFile.h"

#include <exception>
#include <memory>

#include "foundation/stream/AtomicFileStream.h"
#include "memo/MemoFile.h"

namespace layer {

namespace {

// Pre-order walk: a document's own address comes before its frames' addresses, so the top document
// is first. A document with an empty address is skipped, but its frames are still walked.
void collect(const FrameDocument& document, std::vector<std::string>& out) {
    if (!document.url.empty()) out.push_back(document.url);
    for (const FrameDocument& frame : document.frames) collect(frame, out);
}

}  // namespace

std::vector<std::string> page_memo_addresses(const FrameDocument& top) {
    std::vector<std::string> out;
    collect(top, out);
    return out;
}

bool write_page_memo_file(const std::string& path, const std::vector<std::string>& addresses,
                          memo::LocalMemoStore& store) {
    // Owns the empty packages made here; it must outlive write_memo_file, since `packages` holds
    // raw pointers into it.
    std::vector<std::unique_ptr<memo::MemoPackage>> empties;
    std::vector<const memo::MemoPackage*> packages;
    for (const std::string& address : addresses) {
        const memo::MemoPackage* package = store.package_for(address, false);
        if (package == nullptr) {
            auto empty = std::make_unique<memo::MemoPackage>();
            empty->address = address;
            package = empties.emplace_back(std::move(empty)).get();
        }
        packages.push_back(package);
    }
    try {
        tarn::AtomicFileStream file(path);
        memo::write_memo_file(file, packages);
        // Short-circuit: when the stream failed while writing, commit is never called, so false
        // comes back and the old file stays as it was.
        return !file.fail() && file.commit();
    } catch (const std::exception&) {
        return false;
    }
}

std::string memo_file_stem(std::string_view title) {
    std::string out;
    for (char c : title)
        if (std::string_view("\\/:?*<>|").find(c) == std::string_view::npos) out += c;
    return out;
}

}  // namespace layer
