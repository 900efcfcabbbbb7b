#pragma once

#include <string>

#include "memo/ObjectId.h"

namespace layer {

// Names a memo object across calls: the address of its package and its id. Packages are
// replaced (the store expires them, received copies take their place), so the object is
// looked up again whenever it is needed, never held by pointer.
struct ObjectRef {
    std::string address;  // the package's address (Shift_JIS)
    memo::ObjectId id;
    bool operator==(const ObjectRef&) const = default;
};

}  // namespace layer
