/*
 * Rebuilds the nested documents of a page walk from a flat token list and derives two results from
 * the tree: the addresses a backup fetches and the link text of the selections. WalkReader is a
 * recursive reader over the tokens with one shared cursor; each call to `document` consumes tokens
 * up to its own "U". `collect_addresses` and `collect_links` visit a document before its frames,
 * depth first. Markup is read with HtmlTagList in both `collect_links` and `object_source`.
 */
#include "browser/backup/PageWalk.h"

#include <algorithm>
#include <cctype>

#include "browser/backup/AddressRules.h"
#include "browser/backup/HtmlTagList.h"

namespace pelko {

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// "src" is matched anywhere, ignoring case, so "srcset" and "dataSrc" count too.
bool contains_src(const std::string& text) { return lower(text).find("src") != std::string::npos; }

// Holds a reference to the token list, which must outlive the reader; `parse_walk` keeps both as
// locals.
class WalkReader {
public:
    explicit WalkReader(const std::vector<std::string>& tokens) : tokens_(tokens) {}

    bool document(WalkedDocument& out, std::size_t depth) {
        // The depth starts at 0 and fails only above kMaxWalkDepth, so 33 nested levels are
        // accepted. The tokens "D" "a" "U" give one document with url "a".
        if (depth > kMaxWalkDepth || !take("D") || !text(out.url)) return false;
        while (at_ < tokens_.size()) {
            const std::string& tag = tokens_[at_++];
            using Kind = WalkedDocument::Element::Kind;
            WalkedDocument::Element element;
            if (tag == "U") return true;
            if (tag == "D") {
                // Stepping back lets the nested call's `take("D")` see the tag.
                --at_;
                // The frame is appended before it is parsed; a failure fails the whole walk, so
                // the partial frame is never seen.
                if (!document(out.frames.emplace_back(), depth + 1)) return false;
            } else if (tag == "H") {
                if (!text(out.selection_html)) return false;
            } else if (tag == "I" || tag == "S" || tag == "O") {
                element.kind = tag == "I" ? Kind::Image : tag == "S" ? Kind::Script : Kind::Object;
                if (!text(element.first)) return false;
                out.elements.push_back(std::move(element));
            } else if (tag == "L") {
                element.kind = Kind::Link;
                if (!text(element.first) || !text(element.second)) return false;
                out.elements.push_back(std::move(element));
            } else {
                // An unknown tag fails the whole walk.
                return false;
            }
        }
        // Reached when the tokens run out before this document's "U".
        return false;  // never closed
    }
    // `parse_walk` demands this, so any token after the outermost "U" makes the walk fail.
    bool at_end() const { return at_ == tokens_.size(); }

private:
    bool take(const char* tag) {
        if (at_ >= tokens_.size() || tokens_[at_] != tag) return false;
        ++at_;
        return true;
    }
    bool text(std::string& out) {
        if (at_ >= tokens_.size()) return false;
        out = tokens_[at_++];
        return true;
    }

    const std::vector<std::string>& tokens_;
    std::size_t at_ = 0;
};

void collect_addresses(const WalkedDocument& document, std::vector<std::string>& out) {
    // A document with an empty url adds nothing, not even its frames' addresses.
    if (document.url.empty()) return;
    out.push_back(document.url);
    using Kind = WalkedDocument::Element::Kind;
    for (const WalkedDocument::Element& element : document.elements) {
        switch (element.kind) {
            case Kind::Image:
                // Image sources are pushed as they arrived, without resolving.
                if (!element.first.empty()) out.push_back(element.first);
                break;
            case Kind::Script:
                if (!element.first.empty()) out.push_back(ResolveAddress(document.url, element.first));
                break;
            case Kind::Link:
                // The whole rel value is compared ignoring case: "StyleSheet" matches, "alternate
                // stylesheet" does not.
                if (lower(element.first) == "stylesheet" && !element.second.empty())
                    out.push_back(ResolveAddress(document.url, element.second));
                break;
            case Kind::Object:
                if (std::string source = object_source(element.first); !source.empty())
                    out.push_back(ResolveAddress(document.url, source));
                break;
        }
    }
    for (const WalkedDocument& frame : document.frames) collect_addresses(frame, out);
}

void collect_links(const WalkedDocument& document, std::string& out) {
    if (!document.selection_html.empty()) {
        const HtmlTagList tags(document.selection_html);
        for (std::size_t i = 0; i < tags.count(); ++i) {
            const HtmlTag& tag = tags.at(i);
            // Closing tags ("/a") and text runs (empty names) are skipped.
            if (lower(tag.name) != "a") continue;
            // An anchor without an address is no link.
            const bool has_href =
                std::any_of(tag.attributes.begin(), tag.attributes.end(),
                            [](const auto& attribute) { return lower(attribute.first) == "href"; });
            if (!has_href) continue;
            out += ResolveAddress(document.url, tag.value("href"));
            out += "\r\n";
        }
    }
    for (const WalkedDocument& frame : document.frames) collect_links(frame, out);
}

}  // namespace

std::optional<WalkedDocument> parse_walk(const std::vector<std::string>& tokens) {
    // The size limit is checked before any parsing, so no work is done on an oversized list.
    if (tokens.size() > kMaxWalkTokens) return std::nullopt;
    WalkedDocument page;
    WalkReader reader(tokens);
    if (!reader.document(page, 0) || !reader.at_end()) return std::nullopt;
    return page;
}

std::vector<std::string> backup_addresses(const WalkedDocument& page) {
    std::vector<std::string> out;
    collect_addresses(page, out);
    return out;
}

std::string selection_link_text(const WalkedDocument& page) {
    std::string out;
    collect_links(page, out);
    return out;
}

std::string object_source(const std::string& inner_html) {
    std::string source;
    const HtmlTagList tags(inner_html);
    for (std::size_t i = 0; i < tags.count(); ++i) {
        const HtmlTag& tag = tags.at(i);
        if (lower(tag.name) != "param") continue;
        bool names_source = false;
        bool has_value = false;
        std::string value;
        for (const auto& [name, text] : tag.attributes) {
            if (lower(name) == "value") {
                has_value = true;
                value = text;
            }
            // Only the name of a "value" attribute is checked for "src", never its text. <param
            // name="src" value="a.swf"> yields "a.swf"; <param name="movie" value="a.swf"> yields
            // nothing.
            names_source =
                names_source || contains_src(name) || (lower(name) != "value" && contains_src(text));
        }
        // Later PARAMs overwrite earlier ones, and within a tag the last "value" attribute wins.
        if (names_source && has_value) source = value;
    }
    return source;
}

}  // namespace pelko
