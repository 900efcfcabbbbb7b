#include "memo/MemoFile.h"

namespace memo {

std::vector<std::unique_ptr<MemoPackage>> read_memo_file(tarn::BaseIStream& in) {
    std::vector<std::unique_ptr<MemoPackage>> packages;
    for (;;) {
        auto package = std::make_unique<MemoPackage>();
        if (!package->read(in)) break;
        packages.push_back(std::move(package));
    }
    return packages;
}

void write_memo_file(tarn::BaseOStream& out, const std::vector<const MemoPackage*>& packages) {
    for (const MemoPackage* package : packages) package->write(out);
}

}  // namespace memo
