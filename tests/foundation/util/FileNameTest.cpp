#include <gtest/gtest.h>

#include "foundation/util/FileName.h"

TEST(FileNameForAddress, EscapesTheTableAndKeepsTheRest) {
    struct Case {
        std::string address;
        std::string expected;
    };
    const Case cases[] = {
        {"a:/b?c=1", "a%3A%2Fb%3Fc=1.pmo"},
        {"http://x/y", "http%3A%2F%2Fx%2Fy.pmo"},
        {"\\*<>|", "%5C%2A%3C%3E%7C.pmo"},
        {"a%2Fb", "a%2Fb.pmo"},  // percent stays, so it collides with a literal slash
        {"", ".pmo"},
        // 0x95 0x5C is one double-byte character: its second byte is no backslash.
        {"http://h/\x95\x5C/", "http%3A%2F%2Fh%2F\x95\x5C%2F.pmo"},
        {"\x83\x7C|", "\x83\x7C%7C.pmo"},  // second byte 0x7C is no bar either
        {"x\x95", "x\x95.pmo"},            // a lead byte at the very end stays as it is
    };
    for (const Case& c : cases) EXPECT_EQ(tarn::file_name_for_address(c.address), c.expected) << c.address;
}

TEST(PackageFileName, IsUtf8AndFitsTheFileSystem) {
    EXPECT_EQ(tarn::package_file_name("http://h/\x83\x81\x83\x82"), "http%3A%2F%2Fh%2Fメモ.pmo");
    std::string long_a = "http://h/?" + std::string(400, 'a');
    std::string long_b = long_a + "b";
    std::string a = tarn::package_file_name(long_a), b = tarn::package_file_name(long_b);
    EXPECT_LE(a.size(), 255u);
    EXPECT_NE(a, b) << "long addresses that differ only at the end keep separate files";
    EXPECT_EQ(a, tarn::package_file_name(long_a)) << "stable";
    EXPECT_EQ(a.substr(a.size() - 4), ".pmo");
}
