#pragma once

#include "browser/input/TabFunction.h"

namespace pelko {

// What the fourteen tab functions do, on the tab they run for. The tab side (or, for the
// functions that act on the strip of tabs, the window) implements it. UI thread only.
class TabFunctionTarget {
public:
    virtual ~TabFunctionTarget() = default;

    // Runs one function: calls the operation below that it names.
    void RunFunction(TabFunction function);

    virtual void close_tab() = 0;
    virtual void go_back() = 0;
    virtual void go_forward() = 0;
    virtual void go_up_one_level() = 0;
    virtual void refresh() = 0;
    virtual void go_home() = 0;
    virtual void mail_with_memo() = 0;
    virtual void print_with_memo() = 0;
    virtual void print_selection() = 0;
    virtual void back_up_page() = 0;
    virtual void close_tabs_right() = 0;
    virtual void close_tabs_left() = 0;
    virtual void close_other_tabs() = 0;
    virtual void copy_selection_links() = 0;
};

}  // namespace pelko
