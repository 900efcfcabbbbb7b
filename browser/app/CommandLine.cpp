/*
 * Parses start-up arguments in one pass: options set fields, a value option consumes the next
 * argument, and the first free argument becomes the target.
 */
#include "browser/app/CommandLine.h"

#include "foundation/util/Integer.h"

namespace pelko {

namespace {

std::optional<std::int32_t> parse_port(const std::string& text) {
    auto value = tarn::whole_integer(text);
    // Rejects text whole_integer does not accept and any port outside 1..65535, such as "0" or
    // "70000".
    if (!value || *value < 1 || *value > 65535) return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

}  // namespace

std::optional<CommandLine> CommandLine::parse(const std::vector<std::string>& arguments, std::string& error) {
    CommandLine line;
    bool options_ended = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" is a free argument, not an option, and after "--" every argument is free,
        // even one starting with a dash.
        if (!options_ended && argument.size() > 1 && argument[0] == '-') {
            if (argument == "--") {
                options_ended = true;
            } else if (argument == "--verbose") {
                line.verbose = true;
            } else if (argument == "--server" || argument == "--port") {
                if (i + 1 >= arguments.size()) {
                    error = argument + " needs a value";
                    return std::nullopt;
                }
                // The next argument is taken as the value even when it starts with a dash, so
                // "--port --verbose" fails as a bad port.
                const std::string& value = arguments[++i];
                if (argument == "--server") {
                    if (value.empty()) {
                        error = "--server needs a host";
                        return std::nullopt;
                    }
                    line.server = value;
                } else {
                    line.port = parse_port(value);
                    if (!line.port) {
                        error = "--port needs a number from 1 to 65535, not \"" + value + "\"";
                        return std::nullopt;
                    }
                }
            } else {
                error = "unknown option " + argument;
                return std::nullopt;
            }
        } else if (line.target.empty()) {
            line.target = argument;
        }
    }
    return line;
}

}  // namespace pelko
