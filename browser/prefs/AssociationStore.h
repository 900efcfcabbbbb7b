#pragma once

#include <optional>
#include <string>

namespace pelko {

// Where the desktop keeps which program opens a MIME type (or a URI scheme, as
// "x-scheme-handler/<scheme>"), and where Pelko keeps its backups of what the user had
// chosen before Pelko took a type. Changes are held until `commit`. A fake serves the
// tests. UI thread only.
class AssociationStore {
public:
    virtual ~AssociationStore() = default;

    // The desktop entry id that opens the type now, whatever level of the desktop's
    // configuration chose it; empty when none does.
    virtual std::string effective_default(const std::string& mime) = 0;
    // The user's own choice for the type, as written (it may list several ids); nullopt
    // when the user has none.
    virtual std::optional<std::string> user_default(const std::string& mime) = 0;
    // Writes the user's choice; nullopt removes it (the desktop's own default applies).
    virtual void set_user_default(const std::string& mime, const std::optional<std::string>& value) = 0;

    // The backup of the user's choice from before Pelko took the type: "" stands for no
    // choice; nullopt means there is no backup.
    virtual std::optional<std::string> backup(const std::string& mime) = 0;
    // nullopt removes the backup.
    virtual void set_backup(const std::string& mime, const std::optional<std::string>& value) = 0;

    // Writes what changed. False when something could not be written; what was written
    // stays.
    virtual bool commit() = 0;
};

}  // namespace pelko
