/*
 * Tests is_network_address against a set of schemes and near misses, and checks that offline_page
 * puts the address in as escaped text.
 */
#include "browser/app/OfflinePage.h"

#include <gtest/gtest.h>

namespace {

// Letter case of the scheme does not matter, but it must start the text and be followed by "://";
// "httpx", a bare "http" and a scheme later in the text are refused.
TEST(OfflinePage, OnlyNetworkSchemesAreNetworkAddresses) {
    struct Case {
        const char* uri;
        bool network;
    };
    const Case cases[] = {
        {"http://127.0.0.1/", true},
        {"HTTPS://example.com/a", true},
        {"ftp://host/file", true},
        {"ws://host/socket", true},
        {"wss://host/socket", true},
        {"file:///tmp/page.html", false},
        {"about:blank", false},
        {"data:text/html,x", false},
        {"httpx://host/", false},
        {"http", false},
        {"", false},
        {"/tmp/http://x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(pelko::is_network_address(c.uri), c.network) << c.uri;
}

// Each of <, >, & and " must come out as an entity, so a query string cannot add an element to the
// page.
TEST(OfflinePage, TheAddressIsShownAsTextNeverAsMarkup) {
    const std::string page = pelko::offline_page("http://h/?q=<script>alert(1)</script>&x=\"y\"");
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("http://h/?q=&lt;script&gt;alert(1)&lt;/script&gt;&amp;x=&quot;y&quot;"), std::string::npos);
    EXPECT_NE(page.find("<title>オフライン作業中</title>"), std::string::npos);
}

}  // namespace
