#include "DesktopProbe.h"

#include <cstdio>
#include <string_view>
#include <thread>

namespace gui_testing {

namespace {

constexpr std::chrono::milliseconds kPoll{100};

// The caption as a search pattern of xdotool (an extended regular expression) that matches
// it alone: page titles hold dots and brackets.
std::string exact_pattern(const std::string& caption) {
    std::string pattern = "^";
    for (char c : caption) {
        if (std::string_view(".[]{}()*+?^$|\\").find(c) != std::string_view::npos) pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

// The text as one word of a shell command.
std::string shell_quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

std::string command_output(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[512];
        while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

bool window_shown(const std::string& caption) { return window_shown_matching(exact_pattern(caption)); }

bool window_shown_matching(const std::string& pattern) {
    return !command_output("xdotool search --onlyvisible --name " + shell_quoted(pattern)).empty();
}

std::string page_titled_when_loaded(const std::string& title, const std::string& body,
                                    const std::string& body_style) {
    // A timer's task runs after the task that fired the load event and reported the load.
    return "<html><body style=\"" + body_style + "\" onload=\"setTimeout(function () { document.title = '" +
           title + "'; })\">" + body + "</body></html>";
}

bool poll_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(kPoll);
    }
}

}  // namespace gui_testing
