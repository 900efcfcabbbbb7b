/*
 * Dispatches a TabFunction to the pure virtual operation of that name, so callers need only the
 * enum value.
 */
#include "browser/input/TabFunctionTarget.h"

namespace pelko {

void TabFunctionTarget::RunFunction(TabFunction function) {
    // clang-format off
    switch (function) {
        case TabFunction::CloseTab: return close_tab();
        case TabFunction::Back: return go_back();
        case TabFunction::Forward: return go_forward();
        case TabFunction::UpOneLevel: return go_up_one_level();
        case TabFunction::Refresh: return refresh();
        case TabFunction::Home: return go_home();
        case TabFunction::MailWithMemo: return mail_with_memo();
        case TabFunction::PrintWithMemo: return print_with_memo();
        case TabFunction::PrintSelection: return print_selection();
        case TabFunction::BackUpPage: return back_up_page();
        case TabFunction::CloseTabsRight: return close_tabs_right();
        case TabFunction::CloseTabsLeft: return close_tabs_left();
        case TabFunction::CloseOtherTabs: return close_other_tabs();
        case TabFunction::CopySelectionLinks: return copy_selection_links();
    }
    // clang-format on
}

}  // namespace pelko
