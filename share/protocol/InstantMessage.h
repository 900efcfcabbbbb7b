#pragma once

#include <cstdint>
#include <string>

namespace share {

// One instant message between users; every text is Shift_JIS bytes.
struct InstantMessage {
    std::string sender;
    std::string recipient;
    std::string text;
    bool operator==(const InstantMessage&) const = default;
};

}  // namespace share
