#pragma once

#include <string>

namespace pelko {

// The questions and messages of a memo-file import, and the tab it opens. UI thread only.
class MemoImportHost {
public:
    enum class Answer { Merge, Replace, Cancel };

    virtual ~MemoImportHost() = default;
    // Asks (UTF-8 text, Yes/No/Cancel) whether to merge with or replace existing memos.
    virtual Answer ask(const std::string& question) = 0;
    // Shows an error message (UTF-8).
    virtual void show_error(const std::string& message) = 0;
    // Opens the address (Shift_JIS) in a new tab.
    virtual void open_in_new_tab(const std::string& address) = 0;
};

}  // namespace pelko
