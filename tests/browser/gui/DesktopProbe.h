#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace gui_testing {

// What a user or a script sees of a program on the test's display and session bus: shown
// windows by caption (xdotool) and the output of a command. Test thread only.

// The standard output of a shell command; its errors are dropped.
std::string command_output(const std::string& command);
// Whether a shown top-level window has exactly that caption.
bool window_shown(const std::string& caption);
// Whether the caption of a shown top-level window matches the extended regular expression.
bool window_shown_matching(const std::string& pattern);
// The HTML of a page whose own script gives it `title` (no quotes in it) only after its load
// has finished: the engine reports the finished load before the title, so once the window
// caption carries the title, the program has seen the load complete.
std::string page_titled_when_loaded(const std::string& title, const std::string& body,
                                    const std::string& body_style = "");
// Asks `done` until it holds, with a short pause between the questions; false when the
// limit passes first.
bool poll_until(const std::function<bool()>& done, std::chrono::milliseconds limit);

}  // namespace gui_testing
