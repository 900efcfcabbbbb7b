/*
 * Keeps the account file's contents in memory and rereads them only when the file's identity, size
 * or modification time changes. Readers take the mutex and call refresh first. Every change goes
 * through update, which holds the mutex and then the cross-process lock file, rereads, lets a
 * callback edit a copy, prunes tokens and writes the whole file. A damaged file is never written
 * and makes every change fail.
 */
#include "server/FileAccountStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "foundation/stream/AtomicFileStream.h"
#include "foundation/stream/DebugLog.h"
#include "foundation/stream/IOException.h"
#include "foundation/util/Integer.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlText.h"
#include "server/StoreUnavailable.h"

namespace server {

namespace {

// The lock file held across a change of the accounts (other processes included).
class ChangeLock {
public:
    // The descriptor stays open for the object's life because the flock belongs to it; failing to
    // open or lock is reported as the store being unavailable instead of changing the file
    // unlocked.
    explicit ChangeLock(const std::string& path)
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ < 0 || flock(fd_, LOCK_EX) != 0) throw StoreUnavailable("cannot lock " + path);
    }
    ~ChangeLock() { ::close(fd_); }  // closing gives the lock back
    ChangeLock(const ChangeLock&) = delete;
    ChangeLock& operator=(const ChangeLock&) = delete;

private:
    int fd_;
};

}  // namespace

bool FileAccountStore::Stamp::operator==(const Stamp& other) const {
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

// Per name, tokens are ordered by issue time (ties by hash) and the oldest go until
// kMaxTokensPerName remain: a name holding two more than the limit loses its two earliest.
void FileAccountStore::prune_tokens(std::map<std::string, Token>& tokens, memo::Time now) {
    // Expiry is inclusive: a token whose expiry equals now is already gone.
    std::erase_if(tokens, [now](const auto& entry) { return entry.second.expires <= now; });
    std::map<std::string, std::vector<std::pair<memo::Time, std::string>>> by_name;
    for (const auto& [hash, token] : tokens) by_name[token.name].push_back({token.issued, hash});
    for (auto& [name, issued] : by_name) {
        if (issued.size() <= AccountStore::kMaxTokensPerName) continue;
        std::sort(issued.begin(), issued.end());
        for (std::size_t i = 0; i + AccountStore::kMaxTokensPerName < issued.size(); ++i)
            tokens.erase(issued[i].second);
    }
}

FileAccountStore::FileAccountStore(std::string data_folder)
    : path_(data_folder + "/" + kFileName), lock_path_(data_folder + "/" + kLockName) {}

// A file that cannot be stat'ed gives the default stamp, equal to that of any other missing file.
FileAccountStore::Stamp FileAccountStore::stamp_now() const {
    struct stat info {};
    Stamp stamp;
    if (::stat(path_.c_str(), &info) != 0) return stamp;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim;
    return stamp;
}

void FileAccountStore::refresh() {
    Stamp now = stamp_now();
    // Equal stamps mean the copy in memory is the version on disk.
    if (now == read_) return;
    read_ = now;
    // Contents are cleared before parsing, so a missing file reads as no accounts and a damaged
    // one leaves none behind in memory.
    contents_ = {};
    damaged_ = false;
    if (!now.exists) return;
    tarn::XmlDocument document;
    if (!document.load(path_) || !document.root().name_is("accounts")) {
        damaged_ = true;
        std::fprintf(stderr, "vantord: %s cannot be read as accounts; nobody can log in until it is mended\n",
                     path_.c_str());
        return;
    }
    for (tarn::XmlNode node = document.root().first_child(); node; node = node.next_sibling()) {
        if (node.name_is("account")) {
            // A repeated name or token hash keeps the last one in the file.
            contents_.accounts[node.attribute("name")] = node.attribute("password");
        } else if (node.name_is("token")) {
            Token token;
            token.name = node.attribute("name");
            // An expiry or issue time that does not parse becomes 0.
            token.expires = tarn::leading_integer(node.attribute("expires")).value_or(0);
            token.issued = tarn::leading_integer(node.attribute("issued")).value_or(0);
            contents_.tokens[node.attribute("hash")] = token;
        }
    }
}

// A stream error while writing and a failed commit both answer false, and update then keeps its
// old contents.
bool FileAccountStore::write(const Contents& contents) {
    try {
        tarn::AtomicFileStream file(path_, 0600);
        file.set_text_mode(true);
        file << "<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>\r\n<accounts>\r\n";
        for (const auto& [name, hash] : contents.accounts)
            file << "\t<account name=\"" << tarn::xml_escape_attribute(name) << "\" password=\""
                 << tarn::xml_escape_attribute(hash) << "\"/>\r\n";
        for (const auto& [hash, token] : contents.tokens)
            file << "\t<token hash=\"" << tarn::xml_escape_attribute(hash) << "\" name=\""
                 << tarn::xml_escape_attribute(token.name) << "\" expires=\"" << token.expires
                 << "\" issued=\"" << token.issued << "\"/>\r\n";
        file << "</accounts>\r\n";
        return file.commit();
    } catch (const tarn::IOException&) {
        return false;
    }
}

AccountStore::Change FileAccountStore::update(const std::function<Change(Contents&)>& change) {
    std::lock_guard lock(mutex_);
    // The mutex comes before the file lock in every change, and the file is reread under both so
    // the callback sees changes another process made.
    ChangeLock others(lock_path_);
    refresh();
    if (damaged_) return Change::Failed;
    // The callback edits a copy: on any outcome but Done, or a failed write, contents_ stays as it
    // was.
    Contents changed = contents_;
    Change outcome = change(changed);
    if (outcome != Change::Done) return outcome;
    prune_tokens(changed.tokens, memo::now());
    if (!write(changed)) {
        tarn::dlog() << "cannot write " << path_ << "\n";
        return Change::Failed;
    }
    contents_ = std::move(changed);
    // Recording the stamp of the file just written keeps the next refresh from parsing it again.
    read_ = stamp_now();
    return Change::Done;
}

bool FileAccountStore::damaged() {
    std::lock_guard lock(mutex_);
    refresh();
    return damaged_;
}

bool FileAccountStore::has_accounts() {
    std::lock_guard lock(mutex_);
    refresh();
    return damaged_ || !contents_.accounts.empty();
}

std::vector<std::string> FileAccountStore::names() {
    std::lock_guard lock(mutex_);
    refresh();
    std::vector<std::string> names;
    for (const auto& [name, hash] : contents_.accounts) names.push_back(name);
    return names;
}

std::optional<std::string> FileAccountStore::password_hash(const std::string& name) {
    std::lock_guard lock(mutex_);
    refresh();
    auto found = contents_.accounts.find(name);
    if (found == contents_.accounts.end()) return std::nullopt;
    return found->second;
}

AccountStore::Change FileAccountStore::add(const std::string& name, const std::string& password_hash) {
    return update([&](Contents& contents) {
        if (!contents.accounts.emplace(name, password_hash).second) return Change::Exists;
        return Change::Done;
    });
}

AccountStore::Change FileAccountStore::set_password(const std::string& name,
                                                    const std::string& password_hash) {
    return update([&](Contents& contents) {
        auto found = contents.accounts.find(name);
        if (found == contents.accounts.end()) return Change::Unknown;
        found->second = password_hash;
        // Changing a password drops every token issued to that name, so existing logins must
        // authenticate again.
        std::erase_if(contents.tokens, [&](const auto& entry) { return entry.second.name == name; });
        return Change::Done;
    });
}

AccountStore::Change FileAccountStore::remove(const std::string& name) {
    return update([&](Contents& contents) {
        if (contents.accounts.erase(name) == 0) return Change::Unknown;
        // As with a new password, the name's tokens go with it.
        std::erase_if(contents.tokens, [&](const auto& entry) { return entry.second.name == name; });
        return Change::Done;
    });
}

bool FileAccountStore::add_token(const std::string& token_hash, const std::string& name, memo::Time expires) {
    return update([&](Contents& contents) {
               // Tokens are issued only to existing accounts; reusing a hash replaces its entry,
               // and the issue time set here is what prune_tokens orders by.
               if (contents.accounts.count(name) == 0) return Change::Unknown;
               contents.tokens[token_hash] = Token{name, expires, memo::now()};
               return Change::Done;
           }) == Change::Done;
}

std::optional<std::string> FileAccountStore::token_user(const std::string& token_hash, memo::Time now) {
    std::lock_guard lock(mutex_);
    refresh();
    auto found = contents_.tokens.find(token_hash);
    if (found == contents_.tokens.end() || found->second.expires <= now) return std::nullopt;
    // A token whose account is absent from the file answers no user.
    if (contents_.accounts.count(found->second.name) == 0) return std::nullopt;
    return found->second.name;
}

}  // namespace server
