/*
 * Reads a password from standard input one byte at a time, with echo turned off on a terminal.
 * read chooses between asking twice at a terminal and taking a single line from a pipe. Both paths
 * share one too_long flag, which read_line sets.
 */
#include "server/app/PasswordPrompt.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>

namespace server {

namespace {

// Turns the terminal's echo off while it lives.
class EchoOff {
public:
    EchoOff() {
        if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
        termios quiet = saved_;
        // ECHONL keeps the newline echoed, so the cursor leaves the prompt line after Enter;
        // TCSAFLUSH drops input typed before the prompt.
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        quiet.c_lflag |= ECHONL;
        active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        // Restores only what was changed; when standard input is not a terminal, tcgetattr fails
        // and nothing is touched.
        if (active_) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios saved_{};
    bool active_ = false;
};

// One line of standard input without its line end; nullopt at the end of input before any
// byte, or when the line is longer than a password may be.
std::optional<std::string> read_line(bool& too_long) {
    std::string line;
    char c;
    ssize_t n;
    // Reads byte by byte so nothing past the newline is taken from standard input. Once the line
    // has grown past kMaxBytes, the rest of it is still read but dropped, so the next read starts
    // on the following line.
    while ((n = ::read(STDIN_FILENO, &c, 1)) == 1 && c != '\n') {
        if (line.size() > PasswordPrompt::kMaxBytes) too_long = true;
        if (!too_long) line += c;
    }
    // A last line without a newline is still returned; only end of input or a read error with no
    // bytes read gives nullopt.
    if (n != 1 && line.empty()) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

std::optional<std::string> PasswordPrompt::read(const std::string& name, std::string& error) {
    const bool terminal = isatty(STDIN_FILENO) == 1;
    bool too_long = false;
    std::optional<std::string> password;
    if (terminal) {
        EchoOff quiet;
        std::fprintf(stderr, "Password for %s: ", name.c_str());
        std::fflush(stderr);
        password = read_line(too_long);
        // The second typing is asked for only when the first could be accepted. An end of input
        // there gives nullopt, which differs from any password.
        if (password && !password->empty() && !too_long) {
            std::fprintf(stderr, "Again: ");
            std::fflush(stderr);
            std::optional<std::string> again = read_line(too_long);
            if (again != password) {
                error = "the two passwords differ";
                return std::nullopt;
            }
        }
    } else {
        password = read_line(too_long);
    }
    if (too_long) {
        error = "a password may have " + std::to_string(kMaxBytes) + " bytes at most";
        return std::nullopt;
    }
    if (!password || password->empty()) {
        error = "no password was given";
        return std::nullopt;
    }
    return password;
}

}  // namespace server
