/*
 * Checks `CommandLine::parse`, which reads --server, --port and --verbose, takes the first other
 * argument as the target and reports a rejected line through `error`.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/app/CommandLine.h"

using pelko::CommandLine;

namespace {

// Only the first free argument becomes the target; later ones are ignored. After "--" even an
// argument starting with dashes is the target.
TEST(CommandLine, ServerPortAndTarget) {
    std::string error;
    auto line =
        CommandLine::parse({"--server", "127.0.0.1", "--port", "18800", "page.html", "ignored"}, error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->server, "127.0.0.1");
    EXPECT_EQ(line->port, 18800);
    EXPECT_EQ(line->target, "page.html");
    EXPECT_FALSE(line->verbose);

    line = CommandLine::parse({}, error);
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->server);
    EXPECT_FALSE(line->port);
    EXPECT_TRUE(line->target.empty());

    line = CommandLine::parse({"--verbose", "--", "--not-an-option"}, error);
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->verbose);
    EXPECT_EQ(line->target, "--not-an-option");
}

// A missing value, an empty server, a port outside 1 to 65535 or with trailing text, and an
// unknown option each fail and leave a message.
TEST(CommandLine, RejectsBadOptions) {
    const std::vector<std::vector<std::string>> cases = {
        {"--port"},       {"--port", "0"}, {"--port", "65536"}, {"--port", "80x"},
        {"--port", "-1"}, {"--server"},    {"--server", ""},    {"--colour"},
    };
    for (const auto& arguments : cases) {
        std::string error;
        EXPECT_FALSE(CommandLine::parse(arguments, error)) << arguments.front();
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
