/*
 * Maps tab function ids to action names through a fixed table indexed by id.
 */
#include "browser/app/TabFunctions.h"

namespace pelko {

namespace {

// Indexed by function id; the ids are stored in the settings file, so an entry's position must not
// change.
constexpr std::string_view kActions[kTabFunctionCount] = {
    "close-tab",         // 0
    "back",              // 1
    "forward",           // 2
    "up-one-level",      // 3
    "refresh",           // 4
    "home",              // 5
    "mail-with-memo",    // 6
    "print-with-memo",   // 7
    "print-selection",   // 8
    "page-backup",       // 9
    "close-right",       // 10
    "close-left",        // 11
    "close-others",      // 12
    "copy-link-addresses",  // 13
};

}  // namespace

std::optional<std::string_view> tab_function_action(std::int32_t id) {
    // Rejects negatives and ids from kTabFunctionCount up before indexing the table.
    if (id < 0 || id >= kTabFunctionCount) return std::nullopt;
    return kActions[id];
}

}  // namespace pelko
