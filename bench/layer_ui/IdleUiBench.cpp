// The user-interface thread's work on an idle page with memos: the real program shows a long
// page that has memos (and, as the floor in the same run, a blank page), nothing moves, and
// the main thread's CPU time and wake-ups are read from /proc over a quiet window. An idle
// browser should do nearly nothing: no polling of the disk or of the status panes.
//
// usage: bench_idle_ui [--seconds 10] [--baseline OTHER_PELKO]
//   --baseline runs an earlier build the same way in the same run, for a before/after.
// Needs a display and a session bus (xvfb-run -a dbus-run-session -- bench_idle_ui).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DesktopProbe.h"
#include "PelkoProcess.h"
#include "memo/LocalMemoStore.h"
#include "memo/PrimitiveObject.h"
#include "memo/StrokeObject.h"
#include "support/NullStoreHost.h"
#include "support/TempDir.h"

namespace {

using namespace std::chrono_literals;

struct ThreadUse {
    double cpu_ms = 0;         // user + system time of the main thread
    long long switches = 0;    // voluntary + involuntary context switches: its wake-ups
};

ThreadUse main_thread_use(pid_t pid) {
    ThreadUse use;
    const std::string task = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid);
    std::ifstream stat(task + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    const std::size_t close = text.rfind(')');
    if (close != std::string::npos) {
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        long long utime = 0, stime = 0;
        for (int i = 1; i <= 13 && fields >> field; ++i) {
            if (i == 12) utime = std::atoll(field.c_str());
            if (i == 13) stime = std::atoll(field.c_str());
        }
        use.cpu_ms = 1000.0 * static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    std::ifstream status(task + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
            use.switches += std::atoll(line.substr(line.find(':') + 1).c_str());
    return use;
}

// A long page, and a package of 200 strokes and shapes spread over it.
void write_page_with_memos(const testing_support::TempDir& dir, const std::string& data, bool memos) {
    std::string body;
    for (int i = 0; i < 400; ++i) body += "<p>段落 " + std::to_string(i) + " — an idle page with memos.</p>";
    testing_support::write_file_bytes(dir.file("page.html"),
                                      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Idle</title></head><body>" +
                                          body + "</body></html>");
    std::filesystem::create_directories(data + "/memo");
    if (!memos) return;
    testing_support::NullStoreHost host;
    memo::LocalMemoStore store(data + "/memo", host);
    memo::MemoPackage* package = store.package_for("file://" + dir.file("page.html"), true);
    for (int i = 0; i < 200; ++i) {
        const std::int32_t y = 40 + i * 60;
        if (i % 2 == 0) {
            auto stroke = std::make_unique<memo::StrokeObject>();
            for (int k = 0; k < 20; ++k) stroke->points.push_back({40 + k * 10, y + (k % 3) * 4});
            package->add_object(std::move(stroke));
        } else {
            auto shape = std::make_unique<memo::PrimitiveObject>();
            shape->set_rect({300, y, 380, y + 40});
            package->add_object(std::move(shape));
        }
    }
    store.save_all();
}

struct Figures {
    double cpu_ms_per_s = 0;
    double wakeups_per_s = 0;
};

Figures measure(const std::string& program, bool memos, std::chrono::seconds window) {
    testing_support::TempDir dir;
    const std::string data = dir.path() + "/data";
    write_page_with_memos(dir, data, memos);
    gui_testing::PelkoProcess pelko(program, {dir.file("page.html")}, data, dir.file("pelko.log"), dir.path());
    if (!pelko.started() || !pelko.wait_for_window("Idle - Pelko", 90s)) {
        std::fprintf(stderr, "%s did not show the page\n", program.c_str());
        return {};
    }
    // Loading, the first paints and the tiles settle first.
    std::this_thread::sleep_for(8s);
    const ThreadUse before = main_thread_use(pelko.pid());
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(window);
    const ThreadUse after = main_thread_use(pelko.pid());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    pelko.terminate();
    pelko.wait_for_exit(30s);
    return {(after.cpu_ms - before.cpu_ms) / seconds, static_cast<double>(after.switches - before.switches) / seconds};
}

void report(const char* name, const char* page, const Figures& f) {
    std::printf("%-10s %-18s %8.2f ms CPU/s %8.1f wake-ups/s\n", name, page, f.cpu_ms_per_s, f.wakeups_per_s);
}

}  // namespace

int main(int argc, char** argv) {
    std::string baseline;
    std::chrono::seconds window = 10s;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--baseline") baseline = argv[i + 1];
        else if (option == "--seconds") window = std::chrono::seconds(std::max(1, std::atoi(argv[i + 1])));
    }
    if (!gui_testing::display_available()) {
        std::fprintf(stderr, "bench_idle_ui needs a display (xvfb-run -a dbus-run-session -- bench_idle_ui)\n");
        return 2;
    }
    std::printf("main-thread work of an idle Pelko over %lld s\n", static_cast<long long>(window.count()));
    report("this build", "blank-ish page", measure(PELKO_BINARY, false, window));
    report("this build", "page with memos", measure(PELKO_BINARY, true, window));
    if (!baseline.empty()) {
        report("baseline", "blank-ish page", measure(baseline, false, window));
        report("baseline", "page with memos", measure(baseline, true, window));
    }
    return 0;
}
