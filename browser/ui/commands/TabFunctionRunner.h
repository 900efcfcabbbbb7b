#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/input/TabFunctionTarget.h"

namespace pelko {

class BrowserTab;

// Runs the tab functions on one tab: navigation on the tab's page, closing on the strip
// of tabs it sits in. Functions whose commands other parts of the browser bring (mail and
// print with memo, page backup, copying the selection's links) run the application action
// of the same name when it exists, and are logged as not available otherwise.
// Made for one run; UI thread only.
class TabFunctionRunner : public TabFunctionTarget {
public:
    // What the runner needs of the window and the application around the tab.
    struct Strip {
        std::function<std::vector<BrowserTab*>()> tabs;  // in the strip's order
        std::function<void(BrowserTab&)> close;          // as the user closes a tab
        std::function<void()> end_editing;               // before a navigation
        std::string home_page;                           // Shift_JIS
        // Runs `app.<action>`; false when the application has no such action.
        std::function<bool(std::string_view action)> activate_action;
    };

    TabFunctionRunner(BrowserTab& tab, Strip strip);

    void close_tab() override;
    void go_back() override;
    void go_forward() override;
    void go_up_one_level() override;
    void refresh() override;
    void go_home() override;
    void mail_with_memo() override { by_action(TabFunction::MailWithMemo); }
    void print_with_memo() override { by_action(TabFunction::PrintWithMemo); }
    void print_selection() override { by_action(TabFunction::PrintSelection); }
    void back_up_page() override { by_action(TabFunction::BackUpPage); }
    void close_tabs_right() override;
    void close_tabs_left() override;
    void close_other_tabs() override;
    void copy_selection_links() override { by_action(TabFunction::CopySelectionLinks); }

private:
    void by_action(TabFunction function);
    // Closes the tabs of the strip before (`before`) or after this one, or both.
    void close_around(bool before, bool after);

    BrowserTab& tab_;
    Strip strip_;
};

}  // namespace pelko
