#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelko {

// One tag of a piece of HTML, or a run of text between tags (empty name, no attributes).
struct HtmlTag {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;

    // The value of the first attribute of that name, ignoring case; empty when there is none.
    std::string value(std::string_view attribute) const;
};

// A piece of HTML (a selection's markup) cut into tags and text runs, in order. Line breaks
// count as blanks. Attribute values may be double-quoted, single-quoted or bare; quotes are
// respected (a ">" or a blank inside a quoted value belongs to the value) and character
// references are decoded (&amp; &lt; &gt; &quot; &apos; &nbsp; and numeric ones, as UTF-8).
// Runs of blanks alone are dropped; so is text after the last tag, and an unfinished tag.
// Closing tags keep their "/" in the name and carry no attributes.
class HtmlTagList {
public:
    explicit HtmlTagList(std::string_view html);

    std::size_t count() const { return tags_.size(); }
    const HtmlTag& at(std::size_t index) const { return tags_[index]; }

private:
    std::vector<HtmlTag> tags_;
};

// The text with its character references decoded (unknown ones stay as written).
std::string decode_entities(std::string_view text);

}  // namespace pelko
