#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "browser/prefs/AssociationStore.h"
#include "browser/prefs/MimeAppsList.h"
#include "foundation/fs/FileSystem.h"

namespace pelko {

// The desktop's default applications as the XDG rules keep them: the user's choices are
// the "Default Applications" of `<config>/mimeapps.list`, edited line by line so that
// nothing else in the file changes (xdg-mime and GIO read and write the same file); the
// default in effect is GIO's answer, which also sees the system's and the desktop's own
// lists. Pelko's backups live in `<config>/Pelko/PelkoBK.list`, group "PelkoBK", one
// "<type>=<user's choice>" line per type ("" when the user had none).
//
// A file that exists but cannot be read is never written over: `commit` then answers
// false. Files are replaced atomically. UI thread only.
class XdgAssociationStore : public AssociationStore {
public:
    using Lookup = std::function<std::string(const std::string& mime)>;

    // `config_folder`: $XDG_CONFIG_HOME (GLib's user config folder). `effective` answers
    // the default in effect; the default asks GIO.
    XdgAssociationStore(std::string config_folder, tarn::FileSystem& fs, Lookup effective = {});

    std::string effective_default(const std::string& mime) override;
    std::optional<std::string> user_default(const std::string& mime) override;
    void set_user_default(const std::string& mime, const std::optional<std::string>& value) override;
    std::optional<std::string> backup(const std::string& mime) override;
    void set_backup(const std::string& mime, const std::optional<std::string>& value) override;
    bool commit() override;

    std::string mimeapps_path() const { return config_ + "/mimeapps.list"; }
    std::string backup_path() const { return config_ + "/Pelko/PelkoBK.list"; }

    // GIO's default application for a type (its desktop entry id), or empty.
    static std::string gio_default(const std::string& mime);

private:
    struct File {
        std::string path;
        MimeAppsList list;
        bool readable = true;
        bool changed = false;
    };
    File load(const std::string& path);
    bool write(const File& file, const MimeAppsList& list);

    std::string config_;
    tarn::FileSystem& fs_;
    Lookup effective_;
    File mimeapps_;
    File backups_;
    // Backups removed since the last commit, with their values: they stay on disk until
    // the choices they restored are written.
    std::map<std::string, std::string> removed_;
};

}  // namespace pelko
