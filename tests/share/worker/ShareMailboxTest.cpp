/*
 * Checks the mailbox that the worker fills. Received instant messages are merged newest first and
 * capped at ten, and packages wait in arrival order until they are taken. Each case builds a fresh
 * mailbox, feeds it polls the way the worker would, then compares the text of each message.
 */
#include <gtest/gtest.h>

#include "share/worker/ShareMailbox.h"

using share::InstantMessage;
using share::ShareMailbox;

namespace {

// Messages "m<first>" .. "m<first + count - 1>", newest (highest number) first, as a poll
// returns them.
std::vector<InstantMessage> poll_of(int first, int count) {
    std::vector<InstantMessage> list;
    // Counts down so the list starts with the highest number, for example poll_of(3, 2) gives m4,
    // m3.
    for (int n = first + count - 1; n >= first; --n)
        list.push_back({"alice", "bob", "m" + std::to_string(n)});
    return list;
}

std::vector<std::string> texts(const std::vector<InstantMessage>& list) {
    std::vector<std::string> out;
    for (const auto& m : list) out.push_back(m.text);
    return out;
}

}  // namespace

TEST(ShareMailbox, ReceivedMessagesKeepTheTenNewest) {
    struct Case {
        const char* name;
        std::vector<std::vector<InstantMessage>> polls;
        std::vector<std::string> expected;
    } cases[] = {
        {"fifteen at once",
         {poll_of(1, 15)},
         {"m15", "m14", "m13", "m12", "m11", "m10", "m9", "m8", "m7", "m6"}},
        {"newer polls go first", {poll_of(1, 2), poll_of(3, 2)}, {"m4", "m3", "m2", "m1"}},
        {"older entries fall off the end",
         {poll_of(1, 8), poll_of(9, 4)},
         {"m12", "m11", "m10", "m9", "m8", "m7", "m6", "m5", "m4", "m3"}},
        {"an empty poll changes nothing", {poll_of(1, 1), {}}, {"m1"}},
    };
    for (const Case& c : cases) {
        ShareMailbox mailbox;
        // The polls arrive in list order, so a later poll holds newer messages and must land in
        // front of earlier ones.
        for (const auto& poll : c.polls) mailbox.add_messages(poll);
        EXPECT_EQ(texts(mailbox.messages()), c.expected) << c.name;
    }
}

TEST(ShareMailbox, PackagesAreTakenOnceInArrivalOrder) {
    ShareMailbox mailbox;
    for (const char* address : {"http://1/", "http://2/"}) {
        auto package = std::make_unique<memo::MemoPackage>();
        package->address = address;
        mailbox.add_package(std::move(package));
    }
    // The null package must not be handed out: only the two real packages come back.
    mailbox.add_package(nullptr);
    auto taken = mailbox.take_packages();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0]->address, "http://1/");
    EXPECT_EQ(taken[1]->address, "http://2/");
    // Taking empties the mailbox, so a second take returns nothing.
    EXPECT_TRUE(mailbox.take_packages().empty());
}
