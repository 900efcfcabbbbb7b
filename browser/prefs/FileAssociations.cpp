/*
 * Reads and changes the desktop's defaults for the page's eight kinds through an AssociationStore,
 * keeping a backup of the user's earlier choice per MIME type. apply compares the boxes shown with
 * those chosen, calls associate or dissociate only where they differ, then commits once.
 */
#include "browser/prefs/FileAssociations.h"

namespace pelko {

namespace {

// Shared MIME database names of the page's kinds. The server-parsed HTML type has no
// file name pattern in the database; it takes effect where a desktop defines one.
const std::array<FileAssociations::Kind, FileAssociations::kKindCount> kKinds{{
    {"htmlfile", {"text/html"}},
    {"mhtmlfile", {"application/x-mimearchive"}},
    {"shtmlfile", {"text/x-server-parsed-html"}},
    {"http", {"x-scheme-handler/http"}},
    {"https", {"x-scheme-handler/https"}},
    {"ftp", {"x-scheme-handler/ftp"}},
    {"file", {"x-scheme-handler/file"}},
    {"Internet Shortcut", {"application/x-mswinurl"}},
}};

}  // namespace

const FileAssociations::Kind& FileAssociations::kind(std::size_t index) { return kKinds[index]; }

FileAssociations::FileAssociations(AssociationStore& store, std::string desktop_id,
                                   std::function<void()> before_taking)
    : store_(store), desktop_id_(std::move(desktop_id)), before_taking_(std::move(before_taking)) {}

FileAssociations::Boxes FileAssociations::current() {
    Boxes boxes{};
    for (std::size_t i = 0; i < kKindCount; ++i) {
        bool all = true;
        for (std::string_view mime : kKinds[i].mime_types)
            all = all && store_.effective_default(std::string(mime)) == desktop_id_;
        boxes[i] = all;
    }
    return boxes;
}

void FileAssociations::associate(std::size_t index) {
    for (std::string_view type : kKinds[index].mime_types) {
        const std::string mime(type);
        // Example: a user choice of other.desktop is backed up as "other.desktop", no choice as
        // ""; a later associate keeps that first backup.
        if (!store_.backup(mime)) store_.set_backup(mime, store_.user_default(mime).value_or(std::string()));
        store_.set_user_default(mime, desktop_id_);
    }
}

void FileAssociations::dissociate(std::size_t index) {
    for (std::string_view type : kKinds[index].mime_types) {
        const std::string mime(type);
        const std::optional<std::string> saved = store_.backup(mime);
        if (!saved) continue;
        // An empty backup removes the user's choice rather than writing an empty one.
        store_.set_user_default(mime, saved->empty() ? std::nullopt : saved);
        store_.set_backup(mime, std::nullopt);
    }
}

bool FileAssociations::apply(const Boxes& shown, const Boxes& chosen) {
    bool changed = false;
    bool prepared = false;
    for (std::size_t i = 0; i < kKindCount; ++i) {
        if (shown[i] == chosen[i]) continue;
        changed = true;
        if (!chosen[i]) {
            dissociate(i);
            continue;
        }
        // Runs before the first associate only; unchecking alone never calls it.
        if (!prepared && before_taking_) before_taking_();
        prepared = true;
        associate(i);
    }
    // Nothing changed gives true without writing. Example: shown {1,0,…} and chosen {0,1,…}
    // dissociate kind 0, associate kind 1, then commit once.
    return !changed || store_.commit();
}

}  // namespace pelko
