#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pelko {

// What a walk of a page's document model found in one document, and in its frames: the
// elements whose files a backup saves, and the markup of the document's selection.
struct WalkedDocument {
    struct Element {
        enum class Kind { Image, Script, Link, Object } kind = Kind::Image;
        std::string first;   // IMG: its absolute src; SCRIPT: src as written; LINK: rel; OBJECT: inner HTML
        std::string second;  // LINK: href as written
    };
    std::string url;
    std::vector<Element> elements;  // in document order
    std::string selection_html;     // empty without a selection
    std::vector<WalkedDocument> frames;
};

// The walk arrives from the page as a flat list of texts: "D" url opens a document; "I" src,
// "S" src, "L" rel href, "O" html add an element; "H" html sets the selection's markup; "U"
// closes the document (frames are documents opened inside their parent). None when the list
// is malformed, nests deeper than kMaxDepth or holds more than kMaxTokens texts.
std::optional<WalkedDocument> parse_walk(const std::vector<std::string>& tokens);

inline constexpr std::size_t kMaxWalkDepth = 32;
inline constexpr std::size_t kMaxWalkTokens = 1'000'000;

// The addresses a backup saves, in order: each document's own address, then its pictures,
// scripts, style sheets and embedded objects as they appear, then its frames' in frame order.
// Relative references are resolved against their document's address. Duplicates stay.
std::vector<std::string> backup_addresses(const WalkedDocument& page);

// The text the link copy puts on the clipboard: the address of every link ("a" with an
// href) in the selections of the page and its frames, resolved against its document, each
// followed by "\r\n". Empty when no selection holds a link.
std::string selection_link_text(const WalkedDocument& page);

// The source of an embedded object from its inner HTML: the value of the last PARAM whose
// text names a source ("src" in an attribute) and that has a value; empty when none has.
std::string object_source(const std::string& inner_html);

}  // namespace pelko
