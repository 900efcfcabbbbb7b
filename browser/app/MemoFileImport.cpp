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

// A copy of a file's object as an object of this browser's store: dated now, so that the
// share sees it as a change to pass on.
std::unique_ptr<memo::MemoObject> imported(const memo::MemoObject& object) {
    std::unique_ptr<memo::MemoObject> copy = object.Clone();
    copy->set_time(memo::now());
    return copy;
}

void merge_into(memo::MemoPackage& target, const memo::MemoPackage& source) {
    target.address = source.address;
    target.page_width = source.page_width;
    target.text_size = source.text_size;
    for (std::size_t i = 0; i < source.object_count(); ++i) {
        const memo::MemoObject* object = source.object_at(i);
        // One identity stays one object: the newer of the two versions is kept.
        if (const memo::MemoObject* own = target.find_by_id(object->id())) {
            if (own->time() >= object->time()) continue;
            target.remove_object(own);
        }
        target.add_object(imported(*object));
    }
    target.time = memo::now();
    target.mark_modified();
}

void replace_with(memo::MemoPackage& target, const memo::MemoPackage& source) {
    // What this browser last received from the server is its own knowledge, not the file's.
    const memo::Time cache_time = target.cache_time;
    const memo::Time last_receive = target.last_receive;
    target.assign(source);
    target.cache_time = cache_time;
    target.last_receive = last_receive;
    for (std::size_t i = 0; i < target.object_count(); ++i) target.object_at(i)->set_time(memo::now());
    target.time = memo::now();
    target.mark_modified();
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
    const memo::MemoPackage* first = nullptr;
    for (const auto& package : packages) {
        if (package->address.empty()) continue;  // nothing to file it under
        memo::MemoPackage* target = store.package_for(package->address, true);
        if (target == nullptr) continue;
        if (merge)
            merge_into(*target, *package);
        else
            replace_with(*target, *package);
        store.changed(package->address);
        if (first == nullptr) first = package.get();
    }
    if (first != nullptr) host.open_in_new_tab(first->address);
    return true;
}

}  // namespace pelko
