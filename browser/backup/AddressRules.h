#pragma once

#include <string>
#include <string_view>

namespace pelko {

// The three parts of a page address as the page backup and the link copy see it:
// "s://h/a/b/c.gif" is host "s://h", directory "a/b" and file "c.gif"; an address ending in
// "/" has the file "index.html"; without a "/" after "://" the host is empty.
struct AddressParts {
    std::string host;
    std::string directory;
    std::string file = "index.html";
    bool operator==(const AddressParts&) const = default;
};

AddressParts SplitAddress(std::string_view address);

// A reference resolved against the address of the document holding it, by text: an
// absolute reference (with "://") stays as it is; otherwise the base's trailing file name is
// replaced by the reference, or the reference is appended when the base ends in "/". The
// result is then cleaned: backslashes removed, "/./" made "/", and doubled slashes collapsed
// except the one after the scheme. References starting with "/" or holding "../" get no other
// treatment (the pages this is for keep relative references simple).
std::string ResolveAddress(std::string_view base, std::string_view reference);

// The site of a page: its address up to the first "/" after "://" (exclusive); empty without
// "://" or without a "/" after it.
std::string site_root(std::string_view address);

}  // namespace pelko
