#include "browser/app/MemoFileImport.h"

#include <exception>
#include <memory>
#include <vector>

#include "foundation/stream/DebugLog.h"
#include "foundation/stream/FileStream.h"
#include "memo/Clock.h"
#include "memo/MemoFile.h"

namespace pelko {

namespace {

using Packages = std::vector<std::unique_ptr<memo::MemoPackage>>;

bool read_packages(const std::string& path, Packages& packages) {
    try {
        tarn::FileStream in(path, tarn::Read | tarn::Binary);
        packages = memo::read_memo_file(in);
        return true;
    } catch (const std::exception&) {
        tarn::dlog() << "Failed to load " << path << "\n";
        return false;
    }
}

void merge_into(memo::MemoPackage& target, const memo::MemoPackage& source) {
    target.address = source.address;
    target.page_width = source.page_width;
    target.text_size = source.text_size;
    target.time = memo::now();
    for (std::size_t i = 0; i < source.object_count(); ++i) {
        const memo::MemoObject* object = source.object_at(i);
        // The same object imported twice would leave two objects with one identity.
        if (target.find_by_id(object->id()) != nullptr) continue;
        target.add_object(object->Clone());
    }
}

void replace_with(memo::MemoPackage& target, const memo::MemoPackage& source) {
    const memo::Time cache_time = target.cache_time;
    target.assign(source);
    target.time = memo::now();
    target.cache_time = cache_time;
}

}  // namespace

bool import_memo_file(const std::string& path, memo::LocalMemoStore& store, MemoImportHost& host) {
    Packages packages;
    if (!read_packages(path, packages)) {
        host.show_error(kReadFailedMessage);
        return false;
    }
    bool any_existing = false;
    for (const auto& package : packages) {
        if (!package->address.empty() && store.package_for(package->address, false) != nullptr)
            any_existing = true;
    }
    bool merge = false;
    if (any_existing) {
        MemoImportHost::Answer answer = host.ask(kImportQuestion);
        if (answer == MemoImportHost::Answer::Cancel) return false;
        merge = answer == MemoImportHost::Answer::Merge;
    }
    for (const auto& package : packages) {
        memo::MemoPackage* target = store.package_for(package->address, true);
        if (target == nullptr) continue;  // no address: nothing to file it under
        if (merge)
            merge_into(*target, *package);
        else
            replace_with(*target, *package);
    }
    if (!packages.empty()) host.open_in_new_tab(packages.front()->address);
    return true;
}

}  // namespace pelko
