/*
 * Carries out one `vantord user` action against either a PostgreSQL or a file account store, and
 * turns each outcome into an exit status and a message. The typed name is first converted to its
 * Shift_JIS wire form, and then the store is opened. Add and Passwd check whether the name exists
 * before reading a password, then hash it and hand the hash to the store. Errors in that sequence,
 * thrown or returned, become status 1 on standard error; only a Done outcome reaches the success
 * message on standard output.
 */
#include "server/app/AccountCommand.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "foundation/util/ShiftJis.h"
#include "server/Authenticator.h"
#include "server/Credentials.h"
#include "server/FileAccountStore.h"
#include "server/app/PasswordPrompt.h"
#include "server/pg/PgAccountStore.h"
#include "server/pg/PgDatabase.h"
#include "server/pg/PgPool.h"

namespace server {

namespace {

// The name as browsers send it (Shift_JIS); nullopt with a reason for one no account can have.
std::optional<std::string> wire_name(const std::string& typed, std::string& error) {
    std::optional<std::string> name = tarn::try_to_sjis(typed);
    // The round trip rejects a lossy conversion: if converting the Shift_JIS bytes back does not
    // give the typed text, those bytes would not stand for what was typed.
    if (!name || tarn::try_to_utf8(*name) != typed) {
        error = "'" + typed + "' has a character Shift_JIS cannot hold";
        return std::nullopt;
    }
    // The limit counts Shift_JIS bytes, not typed characters or UTF-8 bytes.
    if (name->empty() || name->size() > Authenticator::kMaxNameBytes) {
        error = "a name has 1 to " + std::to_string(Authenticator::kMaxNameBytes) + " bytes";
        return std::nullopt;
    }
    for (char c : *name) {
        // Only single bytes below 0x20 and the byte 0x7F are refused; bytes from 0x80 up pass,
        // since multi-byte characters need them.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            error = "a name has no control characters";
            return std::nullopt;
        }
    }
    return name;
}

const char* outcome_text(AccountStore::Change change) {
    switch (change) {
        case AccountStore::Change::Done:
            return "done";
        case AccountStore::Change::Exists:
            return "the name has an account already";
        case AccountStore::Change::Unknown:
            return "the name has no account";
        case AccountStore::Change::Failed:
            // Failed leaves the switch for the shared text below, which any other value would also
            // get.
            break;
    }
    return "the accounts could not be written";
}

}  // namespace

int AccountCommand::run(const UserCommand& command, const StoreUri& store, const std::string& data_folder) {
    std::string error;
    std::string name;
    // list needs no name, so only the other actions check it; a bad name returns 2 before any
    // store is opened.
    if (command.action != UserCommand::Action::List) {
        auto wire = wire_name(command.name, error);
        if (!wire) {
            std::fprintf(stderr, "vantord: %s\n", error.c_str());
            return 2;
        }
        name = *wire;
    }
    std::shared_ptr<PgPool> pool;
    std::unique_ptr<AccountStore> accounts;
    try {
        if (store.database) {
            pool = open_database(store, 1, error);
            if (!pool) {
                std::fprintf(stderr, "vantord: %s\n", error.c_str());
                return 1;
            }
            accounts = std::make_unique<PgAccountStore>(pool);
        } else {
            std::error_code ec;
            // The error code is not checked; the store is opened even if the folder could not be
            // made.
            std::filesystem::create_directories(data_folder, ec);
            auto files = std::make_unique<FileAccountStore>(data_folder);
            // A damaged account file is refused rather than replaced, so nothing is written over
            // it.
            if (files->damaged()) {
                std::fprintf(stderr, "vantord: %s/%s cannot be read as accounts; it is left as it is\n",
                             data_folder.c_str(), FileAccountStore::kFileName);
                return 1;
            }
            accounts = std::move(files);
        }

        AccountStore::Change outcome = AccountStore::Change::Done;
        switch (command.action) {
            case UserCommand::Action::List:
                for (const std::string& each : accounts->names())
                    std::printf("%s\n", tarn::to_utf8(each).c_str());
                return 0;
            case UserCommand::Action::Remove:
                outcome = accounts->remove(name);
                break;
            case UserCommand::Action::Add:
            case UserCommand::Action::Passwd: {
                // A name that cannot be added is said before the password is asked for.
                const bool exists = accounts->password_hash(name).has_value();
                // Add needs the name absent and Passwd needs it present. Add on an existing name
                // gives Exists and Passwd on an unknown one gives Unknown, both without prompting.
                if (exists != (command.action == UserCommand::Action::Passwd)) {
                    outcome = exists ? AccountStore::Change::Exists : AccountStore::Change::Unknown;
                    break;
                }
                // The prompt shows the name as typed, not its Shift_JIS form.
                std::optional<std::string> password = PasswordPrompt::read(command.name, error);
                if (!password) {
                    std::fprintf(stderr, "vantord: %s\n", error.c_str());
                    return 1;
                }
                std::optional<std::string> hash = credentials::hash_password(*password);
                if (!hash) {
                    std::fprintf(stderr, "vantord: the password could not be hashed (memory)\n");
                    return 1;
                }
                // The store's own answer decides the outcome here, whatever the check above found.
                outcome = command.action == UserCommand::Action::Add ? accounts->add(name, *hash)
                                                                     : accounts->set_password(name, *hash);
                break;
            }
        }
        // Messages name the account by the typed UTF-8 text, which the terminal can show.
        if (outcome != AccountStore::Change::Done) {
            std::fprintf(stderr, "vantord: %s: %s\n", command.name.c_str(), outcome_text(outcome));
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantord: %s\n", e.what());
        return 1;
    }
    // Reached only after Done; List has already returned from inside the try.
    switch (command.action) {
        case UserCommand::Action::Add:
            std::printf("account %s added; a server on this store now asks every browser to log in\n",
                        command.name.c_str());
            break;
        case UserCommand::Action::Passwd:
            std::printf("password of %s changed; its logins have ended\n", command.name.c_str());
            break;
        case UserCommand::Action::Remove:
            std::printf("account %s removed; its logins have ended\n", command.name.c_str());
            break;
        case UserCommand::Action::List:
            break;
    }
    return 0;
}

}  // namespace server
