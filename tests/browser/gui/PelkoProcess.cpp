/*
 * Starts a program with posix_spawn, its stdout and stderr appended to a log file, and follows it
 * until it exits. The constructor builds argv and a copy of the test's environment in which the
 * given variables replace inherited ones. `pid_` stays -1 when the spawn fails, which `started`
 * reports. `wait_for_exit` polls `waitpid` without blocking and keeps the status in `status_`.
 * `signal`, `wait_for_window` and the destructor check that status, so a process already reaped is
 * never signalled or waited on again, and the destructor kills and reaps one nobody waited for.
 */
#include "PelkoProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "DesktopProbe.h"

extern char** environ;

namespace gui_testing {

namespace {

// Drops each inherited entry that begins with an override's "NAME=" and then appends the
// overrides. For example, an inherited PELKO_DEBUG=0 gives way to PELKO_DEBUG=1 at the end.
// Because the '=' is part of the match, PELKO_DEBUG_X is kept.
std::vector<std::string> environment_with(const std::vector<std::pair<std::string, std::string>>& overrides) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        bool replaced = false;
        for (const auto& [name, value] : overrides) replaced = replaced || text.rfind(name + "=", 0) == 0;
        if (!replaced) result.push_back(text);
    }
    for (const auto& [name, value] : overrides) result.push_back(name + "=" + value);
    return result;
}

// The pointers point into `texts`, so that vector must outlive the spawn and stay unchanged. The
// trailing null is the end marker that posix_spawn expects for argv and envp.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

PelkoProcess::PelkoProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& data_dir, const std::string& log_path,
                           const std::string& working_dir, bool compositing)
    : log_path_(log_path) {
    std::vector<std::string> argv_texts{program};
    argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
    std::vector<std::pair<std::string, std::string>> settings{{"PELKO_DATA_DIR", data_dir}, {"PELKO_DEBUG", "1"}};
    // No GPU on a virtual display: draw without accelerated compositing, unless the test
    // looks at what a user's run draws.
    if (!compositing) settings.emplace_back("WEBKIT_DISABLE_COMPOSITING_MODE", "1");
    std::vector<std::string> env_texts = environment_with(settings);
    std::vector<char*> argv = pointers_to(argv_texts);
    std::vector<char*> envp = pointers_to(env_texts);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    // This action must come after the open above, since it copies the log descriptor now at fd 1
    // onto stderr.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // With a working folder, relative arguments such as "second.html" resolve there and not in the
    // test's folder.
    if (!working_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, working_dir.c_str());
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
}

PelkoProcess::~PelkoProcess() {
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

std::string PelkoProcess::log() const {
    std::ifstream in(log_path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool PelkoProcess::wait_for_window(const std::string& caption, std::chrono::milliseconds limit) {
    bool ended = false;
    const bool shown = poll_until(
        [&] {
            if (window_shown(caption)) return true;
            // A zero-limit wait on each poll lets a crash end the wait at once instead of after
            // the whole limit.
            ended = status_ || wait_for_exit(std::chrono::milliseconds(0));
            return ended;
        },
        limit);
    // When the process ended, the poll returned true, but the window never showed, so the result
    // is false.
    return shown && !ended;
}

void PelkoProcess::signal(int signal_number) {
    if (pid_ > 0 && !status_) kill(pid_, signal_number);
}

void PelkoProcess::terminate() { signal(SIGTERM); }

std::optional<int> PelkoProcess::wait_for_exit(std::chrono::milliseconds limit) {
    // Once the process is reaped, the kept status is returned again. When nothing was started, the
    // result is an empty optional.
    if (status_ || pid_ <= 0) return status_;
    poll_until(
        [this] {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
            // A process ended by a signal is not WIFEXITED, so it reports -1.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return true;
        },
        limit);
    return status_;
}

bool display_available() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && display[0] != '\0';
}

}  // namespace gui_testing
