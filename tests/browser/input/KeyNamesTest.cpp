/*
 * Checks the key-name table that maps names such as "F5" or "HOME" to key codes and back. Every
 * row must round-trip and the rows must keep a fixed order. Digits and capital letters name
 * themselves, anything else gets -1 or an empty name, and normalized_key folds pressed keys onto
 * the codes the names use.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "browser/input/KeyNames.h"

using namespace pelko;

namespace {

TEST(KeyNames, EveryTableNameRoundTripsThroughItsOwnKey) {
    std::set<std::int32_t> keys;
    for (std::size_t row = 0; row < kKeyNameCount; ++row) {
        const KeyName entry = key_name_row(row);
        // Both directions are checked for each row, so a row whose name or key is shadowed by an
        // earlier row fails here.
        EXPECT_EQ(KeyCodeOfName(entry.name), entry.key) << entry.name;
        EXPECT_EQ(NameOfKeyCode(entry.key), entry.name) << entry.name;
        keys.insert(entry.key);
    }
    // The set drops repeats, so its size equals the row count only if every key is distinct.
    EXPECT_EQ(keys.size(), kKeyNameCount) << "no two names share a key";
}

TEST(KeyNames, TheTableHasTheRowsInOrder) {
    const std::string expected[] = {
        "`",       "MINUS",  "=",     "[",       "]",        ";",          "'",      ",",
        ".",       "/",      "\\",    "BACK",    "TAB",      "CLEAR",      "RETURN", "PAUSE",
        "CAPITAL", "KANA",   "JUNJA", "FINAL",   "CONVERT",  "NONCONVERT", "ACCEPT", "MODECHANGE",
        "SPACE",   "PRIOR",  "NEXT",  "END",     "HOME",     "LEFT",       "UP",     "RIGHT",
        "DOWN",    "SELECT", "PRINT", "EXECUTE", "SNAPSHOT", "INSERT",     "DELETE", "HELP"};
    for (std::size_t row = 0; row < std::size(expected); ++row)
        EXPECT_EQ(key_name_row(row).name, expected[row]);
    // Rows 40 to 49 are NUMPAD0 to NUMPAD9, so NUMPAD7 is row 47.
    for (int n = 0; n <= 9; ++n) EXPECT_EQ(key_name_row(40 + n).name, "NUMPAD" + std::to_string(n));
    EXPECT_EQ(key_name_row(50).name, "MULTIPLY");
    // Rows 51 to 54 lie between these two and are not checked here.
    EXPECT_EQ(key_name_row(55).name, "DIVIDE");
    // Rows 56 to 79 hold F1 to F24; F5, for example, is row 60.
    for (int n = 1; n <= 24; ++n) EXPECT_EQ(key_name_row(55 + n).name, "F" + std::to_string(n));
}

TEST(KeyNames, DigitsAndCapitalsStandForThemselves) {
    for (char c : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
        // For these characters the key code is the character's own code, so "A" maps to 'A' and
        // back.
        EXPECT_EQ(KeyCodeOfName(std::string(1, c)), c);
        EXPECT_EQ(NameOfKeyCode(c), std::string(1, c));
    }
}

TEST(KeyNames, AnythingElseHasNoKeyOrName) {
    // Lowercase, F25 past the last function key, modifier names, two letters and a trailing space
    // all fail to match.
    for (const char* name : {"", "a", "f5", "F25", "CTRL", "ESCAPE", "AB", "-", "+", "F5 ", "\\\\"})
        EXPECT_EQ(KeyCodeOfName(name), -1) << name;
    for (std::int32_t key : std::initializer_list<std::int32_t>{-1, 0, 'a', '!', 0xff1b /* Escape */,
                                                                0xffe3 /* Control_L */, 0x7fffffff})
        EXPECT_EQ(NameOfKeyCode(key), "") << key;
}

TEST(KeyNames, PressedKeysAreNormalisedAsNamesKnowThem) {
    // Lowercase letters fold to the capital, since only capitals have names.
    EXPECT_EQ(normalized_key('w'), 'W');
    EXPECT_EQ(normalized_key('W'), 'W');
    EXPECT_EQ(normalized_key(0xff95), KeyCodeOfName("HOME")) << "keypad 7 without Num Lock";
    EXPECT_EQ(normalized_key(0xff9d), KeyCodeOfName("CLEAR")) << "keypad 5 without Num Lock";
    EXPECT_EQ(normalized_key(0xff8d), KeyCodeOfName("RETURN")) << "keypad Enter";
    EXPECT_EQ(normalized_key(0xff9f), KeyCodeOfName("DELETE"));
    EXPECT_EQ(normalized_key(0xffb7), KeyCodeOfName("NUMPAD7")) << "keypad 7 with Num Lock";
    EXPECT_EQ(normalized_key(0xffc2), KeyCodeOfName("F5"));
    // The largest unsigned 32-bit value has no name and yields -1.
    EXPECT_EQ(normalized_key(0xffffffffu), -1);
}

}  // namespace
