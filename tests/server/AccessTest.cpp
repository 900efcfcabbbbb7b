// Who the server serves: protected mode, its setting and option, and the refusal a client
// from another machine gets, through the server core itself.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>

#include "foundation/util/ShiftJis.h"
#include "server/AccessPolicy.h"
#include "server/ServerCore.h"
#include "server/ServerSettings.h"
#include "server/app/VantordOptions.h"
#include "share/protocol/Access.h"
#include "share/protocol/Replies.h"
#include "share/protocol/Requests.h"
#include "share/protocol/Tags.h"
#include "support/TempDir.h"

using namespace server;
using testing_support::TempDir;

namespace {

// The result of inet_pton is not checked, so callers pass only valid dotted IPv4 text.
sockaddr_in address(const char* dotted_text) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, dotted_text, &a.sin_addr);
    return a;
}

// Sets only loopback and peer, the two connection facts these tests vary.
ConnectionState from(const char* dotted_text) {
    ConnectionState connection;
    connection.loopback = is_loopback(address(dotted_text));
    connection.peer = dotted_text;
    return connection;
}

// Unpacks the tag low byte first, so a tag made from "USRL" reads back as "USRL". "none" stands
// for handle returning no reply.
std::string reply_tag(const std::optional<tarn::Chunk>& reply) {
    if (!reply) return "none";
    std::uint32_t tag = reply->tag();
    return std::string{static_cast<char>(tag), static_cast<char>(tag >> 8), static_cast<char>(tag >> 16),
                       static_cast<char>(tag >> 24)};
}

}  // namespace

TEST(AccessPolicy, LoopbackIsTheWholeOf127) {
    for (const char* a : {"127.0.0.1", "127.0.0.2", "127.255.255.254"})
        EXPECT_TRUE(is_loopback(address(a))) << a;
    for (const char* a : {"192.0.2.1", "10.0.0.1", "128.0.0.1", "0.0.0.0", "126.255.255.255"})
        EXPECT_FALSE(is_loopback(address(a))) << a;
    EXPECT_EQ(dotted(address("192.0.2.7")), "192.0.2.7");
}

TEST(AccessPolicy, ProtectedModeRefusesOtherMachinesOnly) {
    struct Case {
        bool loopback;
        bool protected_mode;
        Access expected;
    };
    // Only a non-loopback client with protected mode on is refused.
    const Case cases[] = {
        {true, true, Access::Open},
        {false, true, Access::RefusedProtected},
        {true, false, Access::Open},
        {false, false, Access::Open},
    };
    for (const Case& c : cases) {
        AccessFacts facts;
        facts.loopback = c.loopback;
        facts.protected_mode = c.protected_mode;
        EXPECT_EQ(access_of(facts), c.expected)
            << "loopback " << c.loopback << ", protected " << c.protected_mode;
    }
    // The refusal text is converted with to_utf8 before the search.
    EXPECT_NE(tarn::to_utf8(refusal_reason(Access::RefusedProtected)).find("保護モード"), std::string::npos);
}

TEST(ProtectedModeSetting, OnUnlessPlainlyOffAndWrittenOnlyWhenOff) {
    TempDir dir;
    struct Case {
        const char* value;
        bool expected;
    };
    // Only the plain off-words, in either case, turn the mode off; anything else, including empty
    // text and misspellings, leaves it on.
    const Case cases[] = {{"off", false}, {"OFF", false}, {"0", false}, {"no", false},  {"false", false},
                          {"on", true},   {"1", true},    {"", true},   {"offf", true}, {"disabled", true}};
    for (const Case& c : cases) {
        testing_support::write_file_bytes(
            dir.file("v.xml"), std::string("<vantord><protected_mode value=\"") + c.value + "\"/></vantord>");
        ServerSettings settings;
        // Each case starts opposite to its expectation, so a pass shows that the load set the
        // value rather than left it.
        settings.protected_mode = !c.expected;
        ASSERT_TRUE(load_server_settings(dir.file("v.xml"), settings));
        EXPECT_EQ(settings.protected_mode, c.expected) << "'" << c.value << "'";
    }

    ServerSettings settings;
    ASSERT_TRUE(save_server_settings(dir.file("on.xml"), settings));
    // The default (on) is not written at all; off is written as a tab-indented element ending in
    // CRLF.
    EXPECT_EQ(testing_support::read_file_bytes(dir.file("on.xml")).find("protected_mode"), std::string::npos);
    settings.protected_mode = false;
    ASSERT_TRUE(save_server_settings(dir.file("off.xml"), settings));
    EXPECT_NE(
        testing_support::read_file_bytes(dir.file("off.xml")).find("\t<protected_mode value=\"off\"/>\r\n"),
        std::string::npos);
    ServerSettings back;
    ASSERT_TRUE(load_server_settings(dir.file("off.xml"), back));
    EXPECT_FALSE(back.protected_mode);
}

TEST(ProtectedModeSetting, TheCommandLineSaysOnOrOff) {
    std::string error;
    // The option is an optional bool: left out, it overrides nothing. A bad or missing value gives
    // an empty result and an error mentioning "on or off".
    EXPECT_EQ(parse_vantord_options({"--protected-mode", "off"}, error)->protected_mode, false);
    EXPECT_EQ(parse_vantord_options({"--protected-mode", "on"}, error)->protected_mode, true);
    EXPECT_FALSE(parse_vantord_options({}, error)->protected_mode.has_value());
    EXPECT_FALSE(parse_vantord_options({"--protected-mode", "maybe"}, error));
    EXPECT_NE(error.find("on or off"), std::string::npos) << error;
    EXPECT_FALSE(parse_vantord_options({"--protected-mode"}, error));
}

TEST(ProtectedMode, AnotherMachineGetsDenyForEveryRequestAndTheFirstIsToldOnce) {
    TempDir dir;
    ServerCore core(dir.path());
    int told = 0;
    core.set_refusal_listener([&] { ++told; });

    ConnectionState here = from("127.0.0.1");
    tarn::Chunk users = share::user_list_request();
    EXPECT_EQ(reply_tag(core.handle(users, here)), "USRL");
    EXPECT_EQ(told, 0);
    // A loopback client gets the full request limit, while a refused one gets
    // kRefusedRequestLimit.
    EXPECT_EQ(core.request_limit(here), core.max_request());

    ConnectionState away = from("192.0.2.1");
    EXPECT_FALSE(core.serves(away));
    EXPECT_EQ(core.request_limit(away), ServerCore::kRefusedRequestLimit);
    std::vector<tarn::Chunk> requests;
    requests.push_back(share::user_list_request());
    requests.push_back(share::package_fetch_request("http://a/"));
    requests.push_back(share::package_delete_request("http://a/"));
    requests.push_back(share::message_send_request({"a", "b", "hi"}));
    requests.push_back(tarn::Chunk(tarn::make_tag("XXXX")));  // unknown tags too: nothing is served
    // Every request gets DENY with the same reason, including one with an unknown tag.
    for (tarn::Chunk& request : requests) {
        std::optional<tarn::Chunk> reply = core.handle(request, away);
        ASSERT_EQ(reply_tag(reply), "DENY");
        EXPECT_EQ(share::read_deny_reply(*reply), refusal_reason(Access::RefusedProtected));
    }
    EXPECT_EQ(told, 1) << "said once, not per request";
    // Polling from loopback for recipient "b" shows that the message sent from the refused machine
    // was never stored.
    tarn::Chunk poll = share::message_poll_request("b");
    std::optional<tarn::Chunk> messages = core.handle(poll, here);
    ASSERT_EQ(reply_tag(messages), "RMSG");
    EXPECT_TRUE(share::read_message_list_reply(*messages).empty()) << "the refused message was not kept";

    int late = 0;
    core.set_refusal_listener([&] { ++late; });
    // A refusal has already happened, so the new listener is called once right away.
    EXPECT_EQ(late, 1) << "a listener set afterwards hears of it at once";
    core.set_refusal_listener(nullptr);
}

TEST(ProtectedMode, TheSettingOpensUpAndTheOptionOverridesIt) {
    TempDir dir;
    ServerCore core(dir.path());
    ConnectionState away = from("10.1.2.3");
    ServerSettings settings = core.settings();
    settings.protected_mode = false;
    core.set_settings(settings);
    tarn::Chunk users = share::user_list_request();
    EXPECT_EQ(reply_tag(core.handle(users, away)), "USRL");

    // The option overrides the setting in both directions: on while the setting is off, and off
    // after the setting is saved as on.
    core.set_protected_mode(true);
    EXPECT_EQ(reply_tag(core.handle(users, away)), "DENY");
    settings.protected_mode = true;
    core.set_settings(settings);
    core.set_protected_mode(false);
    EXPECT_EQ(reply_tag(core.handle(users, away)), "USRL");
}

TEST(AccessPolicy, WithTlsOnPlainConnectionsServeOnlyThisMachine) {
    struct Case {
        bool loopback;
        bool tls;
        bool plain_everywhere;
        bool accounts;
        Access expected;
    };
    // With tls_on, a plain connection from another machine is refused unless plain_everywhere is
    // set. Loopback and TLS connections need a login only when accounts exist; otherwise they are
    // open.
    const Case cases[] = {
        {false, false, false, false, Access::RefusedPlain}, {false, false, false, true, Access::RefusedPlain},
        {true, false, false, false, Access::Open},          {false, true, false, false, Access::Open},
        {false, true, false, true, Access::NeedsLogin},     {false, false, true, false, Access::Open},
        {true, false, false, true, Access::NeedsLogin},
    };
    for (const Case& c : cases) {
        AccessFacts facts;
        facts.loopback = c.loopback;
        facts.protected_mode = false;
        facts.accounts = c.accounts;
        facts.tls_on = true;
        facts.tls = c.tls;
        facts.plain_everywhere = c.plain_everywhere;
        EXPECT_EQ(access_of(facts), c.expected)
            << "loopback " << c.loopback << ", tls " << c.tls << ", plain kept " << c.plain_everywhere
            << ", accounts " << c.accounts;
    }
    // protected_mode keeps its default here, and the expected refusal shows that this default
    // refuses other machines even over TLS.
    AccessFacts protected_tls;
    protected_tls.loopback = false;
    protected_tls.tls_on = true;
    protected_tls.tls = true;
    EXPECT_EQ(access_of(protected_tls), Access::RefusedProtected) << "TLS alone is no login: still protected";
}
