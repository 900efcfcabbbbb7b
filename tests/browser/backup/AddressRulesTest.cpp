/*
 * Table checks for three address helpers. SplitAddress breaks an address into a host part, a
 * folder and a file name. ResolveAddress joins a reference onto a base page's folder and tidies
 * its slashes. site_root keeps the scheme and host. Each case prints its input when it fails.
 */
#include <gtest/gtest.h>

#include <string>

#include "browser/backup/AddressRules.h"

using pelko::AddressParts;

TEST(AddressRules, SplitAddress) {
    const struct {
        std::string address;
        AddressParts parts;
    } cases[] = {
        {"s://h/a/b/c.gif", {"s://h", "a/b", "c.gif"}},
        {"s://h/a/", {"s://h", "a", "index.html"}},
        {"s://h/", {"s://h", "", "index.html"}},
        {"s://h/c.php?x=1", {"s://h", "", "c.php?x=1"}},
        {"s://h", {"", "s:/", "h"}},  // no "/" after the host: no host part
        {"plain", {"", "", "index.html"}},
    };
    for (const auto& c : cases) EXPECT_EQ(pelko::SplitAddress(c.address), c.parts) << c.address;
}

// A reference is joined to the base with only the text after its last slash removed. "./" steps
// and backslashes are dropped, and repeated slashes collapse except the "//" of "://". A reference
// with its own scheme comes back unchanged.
TEST(AddressRules, ResolveAddress) {
    const struct {
        std::string base, reference, expected;
    } cases[] = {
        {"s://h/d/p.html", "img/a.gif", "s://h/d/img/a.gif"},
        {"s://h/d/", "img/a.gif", "s://h/d/img/a.gif"},
        {"s://h/d/p.html", "./s.css", "s://h/d/s.css"},
        {"s://h/d/p.html", "/s.css", "s://h/d/s.css"},                  // no treatment of a leading "/"
        {"s://h/d/p.html", "t://other/x.js", "t://other/x.js"},         // absolute stays
        {"s://h/d/p.html", "", "s://h/d/"},                             // an empty reference
        {"s://h/p.html/x/p.html", "a.gif", "s://h/p.html/x/a.gif"},     // only the trailing file name
        {"s://h/d/p.html", "a//b\\c/././d.png", "s://h/d/a/bc/d.png"},  // cleaned
        {"s://h//d///p.html", "q.png", "s://h/d/q.png"},                // "://" kept, others collapsed
    };
    for (const auto& c : cases)
        EXPECT_EQ(pelko::ResolveAddress(c.base, c.reference), c.expected) << c.base << " + " << c.reference;
}

// An empty root comes back when no slash follows the host, as with SplitAddress's missing host
// part.
TEST(AddressRules, SiteRoot) {
    const struct {
        std::string address, root;
    } cases[] = {
        {"http://h:8080/a/b.html", "http://h:8080"},
        {"http://h/", "http://h"},
        {"http://h", ""},
        {"about:blank", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(pelko::site_root(c.address), c.root) << c.address;
}
