#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelko {

// What a start of the program asks for:
//   pelko [--server HOST] [--port N] [--verbose] [ADDRESS-OR-FILE]
// --server and --port override the share server of the settings for this run only. Only the
// first free argument is used (the address or file to open). Plain logic.
struct CommandLine {
    std::optional<std::string> server;
    std::optional<std::int32_t> port;
    bool verbose = false;
    std::string target;  // UTF-8 as typed; empty when none was given

    // Parses the arguments after the program name. nullopt with a reason in `error` for an
    // unknown option, a missing value or a port outside 1..65535.
    static std::optional<CommandLine> parse(const std::vector<std::string>& arguments, std::string& error);
};

}  // namespace pelko
