#pragma once

#include <sys/types.h>

#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "server/AccountStore.h"

namespace server {

// The accounts of a file store: `account.xml` in the data folder (beside user.xml),
// readable by its owner only, with each account's name and Argon2id string and each
// token's hash, name and expiry. The running server and the `vantord user` command both
// change it: every change takes `account.lock` (flock) across reading, changing and
// writing, so neither loses the other's change, and the file is written to a temporary
// file and renamed. The server reads the file again whenever it changed on disk.
//
// A file that cannot be read as accounts is never overwritten and counts as holding
// accounts, none of which can log in: a damaged file shuts the server rather than opens it.
//
// Threads: any thread (one mutex guards the copy in memory).
class FileAccountStore : public AccountStore {
public:
    static constexpr const char* kFileName = "account.xml";
    static constexpr const char* kLockName = "account.lock";

    explicit FileAccountStore(std::string data_folder);

    bool has_accounts() override;
    std::vector<std::string> names() override;
    std::optional<std::string> password_hash(const std::string& name) override;
    Change add(const std::string& name, const std::string& password_hash) override;
    Change set_password(const std::string& name, const std::string& password_hash) override;
    Change remove(const std::string& name) override;
    bool add_token(const std::string& token_hash, const std::string& name, memo::Time expires) override;
    std::optional<std::string> token_user(const std::string& token_hash, memo::Time now) override;

    // The file exists but could not be read as accounts (after the last look at it).
    bool damaged();

private:
    struct Token {
        std::string name;
        memo::Time expires = 0;
        memo::Time issued = 0;
    };
    struct Contents {
        std::map<std::string, std::string> accounts;  // name -> Argon2id string
        std::map<std::string, Token> tokens;          // token hash -> token
    };
    // What identifies one version of the file on disk.
    struct Stamp {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        bool operator==(const Stamp& other) const;
    };

    // Expired tokens go, and of each name's tokens only the newest are kept.
    static void prune_tokens(std::map<std::string, Token>& tokens, memo::Time now);
    Stamp stamp_now() const;
    // Mutex held: reads the file again when it is not the version read last.
    void refresh();
    // Under the file lock: reads the newest file, lets `change` change the contents (it
    // answers the outcome; anything but Done writes nothing) and writes the file.
    Change update(const std::function<Change(Contents&)>& change);
    bool write(const Contents& contents);

    const std::string path_;
    const std::string lock_path_;
    std::mutex mutex_;
    Contents contents_;  // guarded by mutex_
    Stamp read_;         // guarded by mutex_: the version `contents_` came from
    bool damaged_ = false;
};

}  // namespace server
