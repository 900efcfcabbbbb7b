/*
 * Checks address completion from visit history: which suggestions a typed text gets once it is
 * long enough, their order, their cap of `kMaxSuggestions`, and the drop-down list built from an
 * `AddressHistory`. The helper `records_of` turns a plain list of addresses into visit records
 * with rising times, so history order is list order.
 */
#include <gtest/gtest.h>

#include "browser/address/AddressCompletion.h"

namespace pelko {
namespace {

// Each address gets a visit time one above the previous, starting at 1000, so the records keep the
// order of the list they came from.
std::vector<VisitRecord> records_of(const std::vector<std::string>& addresses) {
    std::vector<VisitRecord> records;
    std::int64_t time = 1000;
    for (const std::string& address : addresses) records.push_back({address, time++});
    return records;
}

TEST(AddressCompletion, SuggestionsStartAfterTwoBytesShortestFirstTiesInHistoryOrder) {
    const std::vector<VisitRecord> records =
        records_of({"http://pelko.test/long/page", "http://pel.test/", "http://pelko.test/",
                    "http://PELKO.test/", "http://abc.test/", "http://pel.tes2/"});
    // Two bytes are not enough to start suggesting; "pel", three bytes, is.
    EXPECT_TRUE(address_suggestions(records, "pe").empty());
    // The length counts bytes, not characters, so a single double-byte character is still too
    // short.
    EXPECT_TRUE(address_suggestions(records, "\x93\xfa").empty()) << "one double-byte character is two bytes";
    // The two 16-byte addresses come before the 18-byte and the longer one; of the two ties,
    // pel.test was visited at 1001 and pel.tes2 at 1005, so history order decides. The upper-case
    // entry does not match.
    EXPECT_EQ(address_suggestions(records, "pel"),
              (std::vector<std::string>{"http://pel.test/", "http://pel.tes2/", "http://pelko.test/",
                                        "http://pelko.test/long/page"}));
    // Only the upper-case entry matches "PELKO", so matching is case-sensitive.
    EXPECT_EQ(address_suggestions(records, "PELKO"), (std::vector<std::string>{"http://PELKO.test/"}));
    EXPECT_TRUE(address_suggestions(records, "nothing").empty());
}

// Forty addresses whose tails shrink from 40 "x" to one: shortest first puts index 39 at the
// front, and the cut after 16 ends at index 39 - 15 = 24.
TEST(AddressCompletion, AtMostSixteenSuggestions) {
    std::vector<std::string> addresses;
    for (int i = 0; i < 40; ++i)
        addresses.push_back("http://site.test/" + std::string(static_cast<std::size_t>(40 - i), 'x'));
    const std::vector<std::string> list = address_suggestions(records_of(addresses), "site");
    ASSERT_EQ(list.size(), kMaxSuggestions);
    EXPECT_EQ(list.front(), addresses.back());
    EXPECT_EQ(list.back(), addresses[40 - 16]);
}

// Twenty visits at times 100 to 119; the drop-down keeps the `kDropDownAddresses` newest, newest
// first, so it runs from 19 down to 4.
TEST(AddressCompletion, TheDropDownHoldsTheSixteenNewestNewestFirst) {
    AddressHistory history;
    for (int i = 0; i < 20; ++i)
        history.RecordVisit("http://" + std::to_string(i) + ".test/", 100 + i, 100 + i);
    const std::vector<std::string> list = drop_down_addresses(history);
    ASSERT_EQ(list.size(), kDropDownAddresses);
    EXPECT_EQ(list.front(), "http://19.test/");
    EXPECT_EQ(list.back(), "http://4.test/");
}

}  // namespace
}  // namespace pelko
