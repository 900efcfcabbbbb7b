/*
 * Reads both key files once at construction and serves every query and edit from the in-memory
 * lists; edits only mark a file changed, and commit writes the changed files in a crash-safe
 * order. Backups removed by set_backup stay in removed_, so the first write of the backup file
 * still holds them. Only after mimeapps.list is written is the backup file written again without
 * them. The default in effect comes from the lookup function, GIO unless one is supplied.
 */
#include "browser/prefs/XdgAssociationStore.h"

#include <gio/gio.h>

#include "foundation/stream/DebugLog.h"

namespace pelko {

namespace {

constexpr char kDefaults[] = "Default Applications";
constexpr char kBackups[] = "PelkoBK";

std::string folder_of(const std::string& path) { return path.substr(0, path.rfind('/')); }

}  // namespace

XdgAssociationStore::XdgAssociationStore(std::string config_folder, tarn::FileSystem& fs, Lookup effective)
    : config_(std::move(config_folder)), fs_(fs), effective_(std::move(effective)) {
    // An empty lookup falls back to GIO, so effective_ is callable after construction.
    if (!effective_) effective_ = &XdgAssociationStore::gio_default;
    mimeapps_ = load(mimeapps_path());
    backups_ = load(backup_path());
}

XdgAssociationStore::File XdgAssociationStore::load(const std::string& path) {
    File file;
    file.path = path;
    // A missing file counts as empty and readable, so the first commit creates it; one that exists
    // but cannot be read is marked unreadable and keeps an empty list.
    if (!fs_.exists(path)) return file;
    std::string bytes, error;
    if (!fs_.read_file(path, bytes, error)) {
        tarn::dlog() << "Cannot read " << path << ": " << error << "\n";
        file.readable = false;
        return file;
    }
    file.list = MimeAppsList(bytes);
    return file;
}

std::string XdgAssociationStore::effective_default(const std::string& mime) { return effective_(mime); }

std::optional<std::string> XdgAssociationStore::user_default(const std::string& mime) {
    return mimeapps_.list.get(kDefaults, mime);
}

void XdgAssociationStore::set_user_default(const std::string& mime, const std::optional<std::string>& value) {
    if (value) {
        // A value or key the list cannot hold leaves the file unchanged and unmarked.
        if (!mimeapps_.list.set(kDefaults, mime, *value)) return;
    } else {
        mimeapps_.list.remove(kDefaults, mime);
    }
    mimeapps_.changed = true;
}

std::optional<std::string> XdgAssociationStore::backup(const std::string& mime) {
    return backups_.list.get(kBackups, mime);
}

void XdgAssociationStore::set_backup(const std::string& mime, const std::optional<std::string>& value) {
    if (value) {
        if (!backups_.list.set(kBackups, mime, *value)) return;
        // Setting a backup again drops its pending removal, so commit does not put the older value
        // back.
        removed_.erase(mime);
    } else {
        // Removing an absent backup is a no-op; otherwise the value is remembered for commit, and
        // try_emplace keeps the first one recorded.
        std::optional<std::string> old = backups_.list.get(kBackups, mime);
        if (!old) return;
        removed_.try_emplace(mime, *old);
        backups_.list.remove(kBackups, mime);
    }
    backups_.changed = true;
}

bool XdgAssociationStore::write(const File& file, const MimeAppsList& list) {
    if (!file.readable) return false;
    // The parent folder is created first, because the backup file lives in a subfolder that may
    // not exist yet.
    if (!fs_.make_folders(folder_of(file.path)) ||
        !tarn::write_file_atomically(fs_, file.path, list.text(), 0644)) {
        tarn::dlog() << "Cannot write " << file.path << "\n";
        return false;
    }
    return true;
}

bool XdgAssociationStore::commit() {
    // New backups are written before the choices they back up, and backups are removed
    // only after the choices they restored: a crash at any point never leaves a changed
    // choice without the backup of the old one.
    if (backups_.changed) {
        // This write uses a copy with the removed entries put back, so a backup stays on disk
        // while its choice is not yet written.
        MimeAppsList kept = backups_.list;
        for (const auto& [mime, value] : removed_) kept.set(kBackups, mime, value);
        if (!write(backups_, kept)) return false;
    }
    if (mimeapps_.changed) {
        if (!write(mimeapps_, mimeapps_.list)) return false;
        // The changed marks are cleared only after successful writes, so a failed commit can be
        // called again and writes the same data.
        mimeapps_.changed = false;
    }
    // Only needed when something was removed: this second write leaves the removed entries out.
    if (backups_.changed && !removed_.empty() && !write(backups_, backups_.list)) return false;
    backups_.changed = false;
    removed_.clear();
    return true;
}

std::string XdgAssociationStore::gio_default(const std::string& mime) {
    // FALSE means the application need not support URIs; the returned GAppInfo belongs to the
    // caller, so it is released after its id is copied.
    GAppInfo* info = g_app_info_get_default_for_type(mime.c_str(), FALSE);
    if (info == nullptr) return {};
    const char* id = g_app_info_get_id(info);
    std::string result = id != nullptr ? id : "";
    g_object_unref(info);
    return result;
}

}  // namespace pelko
