// Pelko: a tabbed browser that lays a memo layer over every page.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "browser/app/AppFolders.h"
#include "browser/app/CommandLine.h"
#include "browser/ui/PelkoApplication.h"
#include "foundation/stream/DebugLog.h"

namespace {

// The program's own folder, from the /proc/self/exe link; "." when the link cannot be read.
std::string executable_folder() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : self.parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
    tarn::dlog().enable_from_environment("PELKO_DEBUG");
    // Drops argv[0]; the guard keeps the range empty when argc is 0.
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::string error;
    std::optional<pelko::CommandLine> options = pelko::CommandLine::parse(arguments, error);
    if (!options) {
        std::fprintf(stderr,
                     "pelko: %s\nusage: pelko [--server HOST] [--port N] [--verbose] [ADDRESS-OR-FILE]\n",
                     error.c_str());
        // Exit status 2 marks bad command-line options, after the message and the usage line.
        return 2;
    }
    // --verbose turns the debug log on whatever PELKO_DEBUG set.
    if (options->verbose) tarn::dlog().set_enabled(true);
    // Folders are found from environment lookups through getenv, the executable's folder and the
    // PELKO_SOURCE_RESOURCES macro.
    pelko::AppFolders folders = pelko::AppFolders::locate([](const char* name) { return std::getenv(name); },
                                                          executable_folder(), PELKO_SOURCE_RESOURCES);
    auto application = pelko::PelkoApplication::create(std::move(folders), std::move(*options));
    return application->run(argc, argv);
}
