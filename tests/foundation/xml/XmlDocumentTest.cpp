/*
 * Tests XmlDocument loading from a file or from bytes, walking nodes with first_child and
 * next_sibling, and reading names, attributes and element text. Shift_JIS bytes pass through
 * unchanged, XML escapes are undone, and raw whitespace in attribute values turns into blanks. A
 * failed load returns false and leaves a null root. It also leaves a four-line CRLF error text
 * whose Source line gives the line and the character, with a double-byte character counted once.
 * The last test checks that whatever xml_escape_attribute produces reads back byte for byte.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlText.h"
#include "support/TempDir.h"

using namespace tarn;
using testing_support::TempDir;
using testing_support::write_file_bytes;

namespace {

// Follows next_sibling until it yields a null node, which tests false, so the names come out in
// document order.
std::vector<std::string> child_names(XmlNode parent) {
    std::vector<std::string> names;
    for (XmlNode n = parent.first_child(); n; n = n.next_sibling()) names.push_back(n.name());
    return names;
}

}  // namespace

TEST(XmlDocument, WalksChildrenInDocumentOrder) {
    TempDir dir;
    std::string path = dir.file("s.xml");
    // The input mixes CRLF with one lone LF and holds a comment, which the walk must skip.
    write_file_bytes(path,
                     "<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>\r\n"
                     "<root>\r\n"
                     "\t<!-- a comment is no child -->\r\n"
                     "\t<b value=\"2\"/>\r\n"
                     "\t<a value=\"1\"/>\r\n"
                     "\t<group>\r\n\t\t<x/>\r\n\t\t<y/>\r\n\t</group>\r\n"
                     "\t<c left=\"1\" top=\"2\"/>\n"
                     "</root>\r\n");
    XmlDocument doc;
    ASSERT_TRUE(doc.load(path)) << doc.error_text();
    // A successful load leaves the error text empty.
    EXPECT_EQ(doc.error_text(), "");
    XmlNode root = doc.root();
    EXPECT_EQ(root.name(), "root");
    EXPECT_EQ(child_names(root), (std::vector<std::string>{"b", "a", "group", "c"}));

    XmlNode b = root.first_child();
    EXPECT_TRUE(b.name_is("b"));
    EXPECT_FALSE(b.name_is("B")) << "names compare case-sensitively";
    EXPECT_EQ(b.attribute("value"), "2");
    // Two steps from b pass over a and land on group.
    XmlNode group = b.next_sibling().next_sibling();
    EXPECT_EQ(child_names(group), (std::vector<std::string>{"x", "y"}));
    XmlNode c = group.next_sibling();
    EXPECT_EQ(c.attribute("top"), "2");
    EXPECT_EQ(c.attribute("bottom"), "") << "a missing attribute reads empty";
    EXPECT_FALSE(c.has_attribute("bottom"));
    EXPECT_TRUE(c.next_sibling().is_null());
    EXPECT_TRUE(XmlNode().first_child().is_null()) << "a null node walks to null";
}

TEST(XmlDocument, KeepsShiftJisBytesAndUndoesXmlEscapes) {
    // "表示" holds the trail byte 0x5C; "あ" is 0x82 0xA0.
    const std::string sjis = "\x95\x5C\x8E\xA6\x82\xA0";
    XmlDocument doc;
    // Each control in v is a character reference, so it survives attribute whitespace handling,
    // unlike the raw tab and CRLF in w.
    ASSERT_TRUE(doc.load_bytes("<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>\r\n<r><e v=\"" + sjis +
                               "\">" + sjis +
                               "</e><q v=\"&quot;&amp;&lt;&gt;&apos;&#9;&#10;&#13;\" "
                               "w=\"a\tb\r\nc\"/></r>"))
        << doc.error_text();
    XmlNode e = doc.root().first_child();
    EXPECT_EQ(e.attribute("v"), sjis);
    EXPECT_EQ(e.text_value(), sjis);
    XmlNode q = e.next_sibling();
    EXPECT_EQ(q.attribute("v"), "\"&<>'\t\n\r") << "escaped controls survive";
    // The CRLF pair counts as one line end, so it gives one blank, not two.
    EXPECT_EQ(q.attribute("w"), "a b c") << "raw whitespace in attributes becomes blanks";
}

TEST(XmlDocument, FailedLoadsExplainWhereAndWhy) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string bytes;
        int line;
        int position;
    };
    const std::vector<Case> cases = {
        {"cut inside an element", "<?xml version=\"1.0\" ?>\r\n<root>\r\n\t<a value=\"1", 3, 12},
        {"cut after an open element", "<root>\r\n\t<a/>\r\n", 2, 7},
        {"mismatched end", "<root>\n  <a></b>\n</root>\n", 2, 8},
        {"empty file", "", 1, 1},
        {"text only", "just text", 1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case rewrites the same file, so each case uses a fresh XmlDocument to keep earlier
        // results out.
        std::string path = dir.file("bad.xml");
        write_file_bytes(path, c.bytes);
        XmlDocument doc;
        EXPECT_FALSE(doc.load(path));
        const std::string& text = doc.error_text();
        // rfind from position 0 can only match at the start, so this checks that the text begins
        // with the Error and Code lines.
        EXPECT_EQ(text.rfind("Error:\r\nCode = 0x", 0), 0u) << text;
        EXPECT_NE(text.find("\r\nSource = Line : " + std::to_string(c.line) +
                            "; Char : " + std::to_string(c.position) + "\r\nError Description = "),
                  std::string::npos)
            << text;
        // The description line ends in CRLF as well.
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
        EXPECT_TRUE(doc.root().is_null());
    }
}

TEST(XmlDocument, MissingFileGivesTheFourLinesWithoutPlace) {
    TempDir dir;
    XmlDocument doc;
    // A successful first load gives the later failure a document it must discard.
    ASSERT_TRUE(doc.load_bytes("<ok/>"));
    EXPECT_FALSE(doc.load(dir.file("absent.xml")));
    EXPECT_EQ(doc.error_text(),
              "Error:\r\nCode = 0x1\r\nSource = Line : 0; Char : 0\r\nError Description = File was not "
              "found\r\n");
    EXPECT_TRUE(doc.root().is_null()) << "a failed load leaves nothing of the earlier document";
}

TEST(XmlDocument, PositionCountsShiftJisCharactersOnce) {
    XmlDocument doc;
    // Two double-byte characters before the stray '<' at the fourth position of line 2.
    EXPECT_FALSE(doc.load_bytes("<r>\n\x82\xA0\x82\xA2<</r>"));
    // Counting bytes instead would place the error two positions later.
    EXPECT_NE(doc.error_text().find("Line : 2; Char : 4"), std::string::npos) << doc.error_text();
}

// Covers an empty value, every character the escaper must handle, text that already looks escaped,
// and double-byte bytes that include 0x5C.
TEST(XmlText, EscapedAttributesReadBackByteForByte) {
    const std::vector<std::string> texts = {
        "", "plain", "a\"b&c<d>e'f", "tab\there\nline\r\nend", "&amp; already", "\x95\x5C\x8E\xA6 \x81\xAA",
    };
    for (const std::string& text : texts) {
        std::string escaped = xml_escape_attribute(text);
        // None of these may stay raw: a quote would end the value, < is not allowed there, and
        // tab, CR and LF would be turned into blanks, as the earlier test shows.
        EXPECT_EQ(escaped.find_first_of("\"<\t\r\n"), std::string::npos) << escaped;
        XmlDocument doc;
        ASSERT_TRUE(doc.load_bytes("<r v=\"" + escaped + "\"/>")) << doc.error_text();
        EXPECT_EQ(doc.root().attribute("v"), text);
    }
}
