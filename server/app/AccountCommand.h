#pragma once

#include <cstddef>
#include <string>

#include "server/StoreUri.h"
#include "server/app/VantordOptions.h"

namespace server {

// `vantord user add|remove|passwd|list`: changes the accounts of a store (account.xml in
// the data folder, or the database's tables) and ends. A server running on the same store
// sees the change within a second: the first account makes it ask every browser to log in,
// a removed account or a new password ends that user's logins. Names are typed in the
// terminal's UTF-8 and kept as Shift_JIS, as browsers send them.
class AccountCommand {
public:
    // The exit status: 0 done, 1 refused or failed (a message on standard error), 2 a
    // name that cannot be an account's.
    static int run(const UserCommand& command, const StoreUri& store, const std::string& data_folder);
};

}  // namespace server
