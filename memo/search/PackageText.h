#pragma once

#include <string>

#include "memo/MemoPackage.h"

namespace memo {

// What the memo search looks at in one package, in `searchable_text` form: `body` holds
// every non-empty line of every text box (link lines are lines too), `authors` the
// distinct owner names of its objects, one per line in both. Shift_JIS and "&#N;"
// references are decoded first, so a character stored as a reference is found as itself.
struct PackageText {
    std::string body;
    std::string authors;

    bool empty() const { return body.empty() && authors.empty(); }
    bool operator==(const PackageText&) const = default;

    // The text of a package; empty for a package without objects (nothing to find there).
    // Not thread-safe for the package (the caller owns it); otherwise any thread.
    static PackageText of(const MemoPackage& package);
};

}  // namespace memo
