#pragma once

#include <optional>
#include <string>

namespace server {

// Reads a new password for `vantord user add` and `user passwd`, never from the command
// line (every user of the machine can read that): from the terminal with echo off, asked
// twice, when standard input is one; otherwise the first line of standard input (a script
// or a password manager piping it in), without its line end.
class PasswordPrompt {
public:
    // Longest password taken.
    static constexpr std::size_t kMaxBytes = 1024;

    // The password; nullopt with the reason in `error` (empty, too long, the two typings
    // differ, nothing to read).
    static std::optional<std::string> read(const std::string& name, std::string& error);
};

}  // namespace server
