#pragma once

#include <string>

namespace pelko {

// What OpenPath needs from the application. UI thread only.
class OpenPathHost {
public:
    virtual ~OpenPathHost() = default;
    // Opens the address (Shift_JIS) in a new tab that takes the focus.
    virtual void open_in_new_tab(const std::string& address) = 0;
    // Imports a memo file (UTF-8 path): false when the user cancels or it cannot be read.
    virtual bool import_memo_file(const std::string& path) = 0;
    // Gives the keyboard focus to the active tab's layer.
    virtual void focus_active_layer() = 0;
};

}  // namespace pelko
