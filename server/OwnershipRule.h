#pragma once

#include <optional>
#include <string>

namespace memo {
class MemoPackage;
}

namespace server {

// What an authenticated user may do to a page's package, judged by the server against the
// stored package (clients are not trusted to honour locks):
// - objects the commit adds must have the user as author;
// - no object changes its author;
// - another author's unlocked object may be changed or removed, but not locked;
// - another author's locked object may not be changed (its lock included) nor removed;
// - a delete of the page is refused while another author's locked objects are in it.
// Objects are matched by id and compared as the bytes they are written as. Stateless.
class OwnershipRule {
public:
    explicit OwnershipRule(std::string user) : user_(std::move(user)) {}

    // Why storing `result` in place of `stored` (null: no package yet) is refused, for the
    // log; nullopt when it is allowed.
    std::optional<std::string> commit_refusal(const memo::MemoPackage* stored,
                                              const memo::MemoPackage& result) const;
    // Why emptying `stored` is refused; nullopt when it is allowed.
    std::optional<std::string> delete_refusal(const memo::MemoPackage& stored) const;

    const std::string& user() const { return user_; }

private:
    std::string user_;
};

}  // namespace server
