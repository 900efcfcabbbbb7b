// The tests of clients from another address: the program enters a network of its own
// first (see PrivateNetwork.h), so they run the real vantord and real connections without
// any packet leaving the machine. Skipped (77) where no namespace can be made.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/PrivateNetwork.h"

int main(int argc, char** argv) {
    std::string why;
    if (!testing_support::enter_private_network(why)) {
        std::printf("skipped: %s\n", why.c_str());
        return 77;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
