/*
 * Tests MimeAppsList, which reads the text of a mimeapps.list file into groups and keys and edits
 * it line by line. get looks a key up within one group, set and remove change only the lines that
 * hold that key, and text returns the file with every other line, comment, blank line and line
 * ending kept byte for byte. Golden cases pin down where new keys and groups go and how repeated
 * groups, missing final line breaks and commented-out keys are handled.
 */
#include <gtest/gtest.h>

#include "browser/prefs/MimeAppsList.h"

using pelko::MimeAppsList;

namespace {

constexpr char kDefaults[] = "Default Applications";

// The sample mixes a comment, blank lines, a key repeated across groups and spaces around one
// equals sign.
const std::string kFile =
    "# kept as it is\n"
    "[Added Associations]\n"
    "text/html=a.desktop;\n"
    "\n"
    "[Default Applications]\n"
    "x-scheme-handler/http = chromium.desktop;firefox.desktop;\n"
    "text/plain=vim.desktop\n"
    "\n"
    "[Removed Associations]\n"
    "image/png=b.desktop;\n";

TEST(MimeAppsList, ReadsValuesOfTheirGroupOnly) {
    const MimeAppsList list(kFile);
    // The spaces around the equals sign are not part of the key or the value.
    EXPECT_EQ(list.get(kDefaults, "x-scheme-handler/http"), "chromium.desktop;firefox.desktop;");
    EXPECT_EQ(list.get(kDefaults, "text/plain"), "vim.desktop");
    // text/html exists only under Added Associations, so a lookup in Default Applications finds
    // nothing.
    EXPECT_EQ(list.get(kDefaults, "text/html"), std::nullopt) << "set in another group";
    EXPECT_EQ(list.get("Added Associations", "text/html"), "a.desktop;");
    // Parsing alone changes nothing, so text reproduces the input exactly.
    EXPECT_EQ(list.text(), kFile) << "read and written unchanged";
}

TEST(MimeAppsList, GoldenEdits) {
    struct Case {
        const char* what;
        void (*edit)(MimeAppsList&);
        std::string before;
        std::string after;
    };
    // A new key lands right after the group's last key line, before any blank line; a missing
    // group is appended after a blank line; a missing final line break is added before the new
    // line; in a repeated group the first copy takes the value and the rest lose the key; a new
    // line ends with a bare line feed even among CRLF lines; a line starting with # never counts
    // as the key.
    const Case cases[] = {
        {"replace a value in place", [](MimeAppsList& l) { l.set(kDefaults, "text/plain", "pelko.desktop"); },
         kFile,
         "# kept as it is\n[Added Associations]\ntext/html=a.desktop;\n\n[Default Applications]\n"
         "x-scheme-handler/http = chromium.desktop;firefox.desktop;\ntext/plain=pelko.desktop\n\n"
         "[Removed Associations]\nimage/png=b.desktop;\n"},
        {"a new key goes after the group's last entry",
         [](MimeAppsList& l) { l.set(kDefaults, "text/html", "pelko.desktop"); }, kFile,
         "# kept as it is\n[Added Associations]\ntext/html=a.desktop;\n\n[Default Applications]\n"
         "x-scheme-handler/http = chromium.desktop;firefox.desktop;\ntext/plain=vim.desktop\n"
         "text/html=pelko.desktop\n\n[Removed Associations]\nimage/png=b.desktop;\n"},
        {"remove a key", [](MimeAppsList& l) { l.remove(kDefaults, "x-scheme-handler/http"); }, kFile,
         "# kept as it is\n[Added Associations]\ntext/html=a.desktop;\n\n[Default Applications]\n"
         "text/plain=vim.desktop\n\n[Removed Associations]\nimage/png=b.desktop;\n"},
        {"a new group at the end", [](MimeAppsList& l) { l.set(kDefaults, "text/html", "pelko.desktop"); },
         "[Added Associations]\ntext/html=a.desktop;",
         "[Added Associations]\ntext/html=a.desktop;\n\n[Default Applications]\ntext/html=pelko.desktop\n"},
        {"an empty file", [](MimeAppsList& l) { l.set("PelkoBK", "text/html", ""); }, "",
         "[PelkoBK]\ntext/html=\n"},
        {"the last group without a final line break",
         [](MimeAppsList& l) { l.set(kDefaults, "text/html", "pelko.desktop"); },
         "[Default Applications]\ntext/plain=vim.desktop",
         "[Default Applications]\ntext/plain=vim.desktop\ntext/html=pelko.desktop\n"},
        {"a repeated group: the first takes the value, the others lose the key",
         [](MimeAppsList& l) { l.set(kDefaults, "text/html", "pelko.desktop"); },
         "[Default Applications]\ntext/html=a.desktop\n[Other]\nx=1\n[Default "
         "Applications]\ntext/html=b.desktop\n",
         "[Default Applications]\ntext/html=pelko.desktop\n[Other]\nx=1\n[Default Applications]\n"},
        {"line ends of other lines stay",
         [](MimeAppsList& l) { l.set(kDefaults, "text/html", "pelko.desktop"); },
         "[Default Applications]\r\ntext/plain=vim.desktop\r\n",
         "[Default Applications]\r\ntext/plain=vim.desktop\r\ntext/html=pelko.desktop\n"},
        {"a commented-out key is not the key",
         [](MimeAppsList& l) { l.set(kDefaults, "text/html", "pelko.desktop"); },
         "[Default Applications]\n#text/html=a.desktop\n",
         "[Default Applications]\n#text/html=a.desktop\ntext/html=pelko.desktop\n"},
    };
    for (const Case& c : cases) {
        // Each case parses its own text, so edits never leak between cases.
        MimeAppsList list(c.before);
        c.edit(list);
        EXPECT_EQ(list.text(), c.after) << c.what;
    }
}

// Reading takes the last value of a repeated key, while set writes to the first group and drops
// the others, as the golden case shows.
TEST(MimeAppsList, TheLastValueOfARepeatedKeyWins) {
    const MimeAppsList list(
        "[Default Applications]\ntext/html=a.desktop\n[Default Applications]\ntext/html=b.desktop\n");
    EXPECT_EQ(list.get(kDefaults, "text/html"), "b.desktop");
}

// set returns false for a line break in the key or value, an equals sign in the key, or an empty
// key, since none of these could be read back as the same key and value, and the text stays as it
// was.
TEST(MimeAppsList, RefusesWhatALineCannotHold) {
    MimeAppsList list(kFile);
    EXPECT_FALSE(list.set(kDefaults, "text/html", "a\nb=c"));
    EXPECT_FALSE(list.set(kDefaults, "text/html\n[Evil]", "x"));
    EXPECT_FALSE(list.set(kDefaults, "a=b", "x"));
    EXPECT_FALSE(list.set(kDefaults, "", "x"));
    EXPECT_EQ(list.text(), kFile);
}

}  // namespace
