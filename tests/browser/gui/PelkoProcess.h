#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace gui_testing {

// One started `pelko` (or any program) with its output in a log file, for tests that drive
// the real program. The process gets the test's environment plus PELKO_DATA_DIR, the debug
// log, and the engine settings that work on a virtual display. The destructor kills a
// process that is still running. Test thread only.
class PelkoProcess {
public:
    // With `compositing`, the engine keeps its default accelerated compositing (drawn by the
    // display's software GL), as a user's run has it; without, it draws without it.
    PelkoProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& data_dir, const std::string& log_path,
                 const std::string& working_dir = "", bool compositing = false);
    ~PelkoProcess();
    PelkoProcess(const PelkoProcess&) = delete;
    PelkoProcess& operator=(const PelkoProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Waits until a shown window of the program's display has that caption (the main window
    // shows the active page's title as "<title> - Pelko"); false at the time limit or when
    // the process ends first.
    bool wait_for_window(const std::string& caption, std::chrono::milliseconds limit);
    // The program's output (its debug log), for the messages of failed tests.
    std::string log() const;

    void signal(int signal_number);
    void terminate();  // SIGTERM
    // The exit status when the process ends within the limit (-1 when killed by a signal).
    std::optional<int> wait_for_exit(std::chrono::milliseconds limit);

private:
    pid_t pid_ = -1;
    std::string log_path_;
    std::optional<int> status_;
};

// Whether a display to run windows on exists (GUI tests skip without one).
bool display_available();

}  // namespace gui_testing
