#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pelko {

// The fourteen functions of a tab that gestures, rocker clicks and assigned keys run. The
// numbers are those the settings file stores; keep them.
enum class TabFunction : std::int32_t {
    CloseTab = 0,
    Back = 1,
    Forward = 2,
    UpOneLevel = 3,
    Refresh = 4,
    Home = 5,
    MailWithMemo = 6,
    PrintWithMemo = 7,
    PrintSelection = 8,
    BackUpPage = 9,  // keeping the server's folders
    CloseTabsRight = 10,
    CloseTabsLeft = 11,
    CloseOtherTabs = 12,
    CopySelectionLinks = 13,
};

inline constexpr std::int32_t kTabFunctionCount = 14;

// The function a stored id names; nullopt for any id outside 0..13 (a hand-edited or
// damaged file): such an entry shows as no function and never runs.
std::optional<TabFunction> tab_function_of(std::int32_t id);

// The name the settings dialog shows (UTF-8).
std::string_view tab_function_name(TabFunction function);

// The application action (`app.<name>`) that runs the same command from a menu.
std::string_view tab_function_action(TabFunction function);

}  // namespace pelko
