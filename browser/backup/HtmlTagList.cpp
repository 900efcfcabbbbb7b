/*
 * Splits a piece of HTML into a flat list of tags and non-blank text runs in one forward scan,
 * without building a tree. The constructor finds each tag's closing ">" while honouring quotes.
 * `parse_tag` then cuts the inside into a name and attributes, and each value goes through
 * `decode_entities`. Text runs become entries with an empty name, so callers still see where text
 * stood. Character references become UTF-8, and invalid code points are replaced.
 */
#include "browser/backup/HtmlTagList.h"

#include <cctype>
#include <cstdint>

#include "foundation/util/DisplayText.h"

namespace pelko {

namespace {

// Blanks are space, tab, CR, LF and form feed; other Unicode spaces count as text.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// Case folding is ASCII only, through `tolower` on unsigned bytes; strings of different lengths
// never match.
bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// An invalid code point becomes U+FFFD, as browsers read it.
void append_utf8(std::string& out, std::uint32_t code) {
    // Code 0 becomes U+FFFD as well, so "&#0;" never puts a NUL byte into the output.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    tarn::append_utf8(out, code);
}

// Parses the inside of a tag (between "<" and ">").
HtmlTag parse_tag(std::string_view body) {
    HtmlTag tag;
    std::size_t at = 0;
    while (at < body.size() && !is_blank(body[at])) tag.name += body[at++];
    // A closing tag or an empty name is returned at once, with no attributes.
    if (tag.name.empty() || tag.name[0] == '/') return tag;
    // "br/" from "<br/>" becomes "br"; a slash elsewhere in the name stays.
    if (!tag.name.empty() && tag.name.back() == '/') tag.name.pop_back();
    while (at < body.size()) {
        while (at < body.size() && (is_blank(body[at]) || body[at] == '/')) ++at;
        std::string name;
        while (at < body.size() && !is_blank(body[at]) && body[at] != '=' && body[at] != '/')
            name += body[at++];
        while (at < body.size() && is_blank(body[at])) ++at;
        std::string value;
        // An attribute without "=" keeps an empty value, as "disabled" does.
        if (at < body.size() && body[at] == '=') {
            ++at;
            while (at < body.size() && is_blank(body[at])) ++at;
            if (at < body.size() && (body[at] == '"' || body[at] == '\'')) {
                const char quote = body[at++];
                // A quote that is never closed takes the rest of the tag as the value.
                const std::size_t end = body.find(quote, at);
                const std::size_t stop = end == std::string_view::npos ? body.size() : end;
                value = decode_entities(body.substr(at, stop - at));
                at = stop == body.size() ? stop : stop + 1;
            } else {
                const std::size_t start = at;
                while (at < body.size() && !is_blank(body[at])) ++at;
                value = decode_entities(body.substr(start, at - start));
            }
        }
        // A "=" with no name before it is parsed, and its value is dropped.
        if (!name.empty()) tag.attributes.emplace_back(std::move(name), std::move(value));
    }
    return tag;
}

}  // namespace

std::string HtmlTag::value(std::string_view attribute) const {
    for (const auto& [key, text] : attributes)
        if (same_ignoring_case(key, attribute)) return text;
    return {};
}

std::string decode_entities(std::string_view text) {
    static constexpr struct {
        std::string_view name;
        std::uint32_t code;
    } kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}};
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        // Only '&' can start a reference; for any other character `semicolon` stays npos and the
        // character is copied.
        const std::size_t semicolon = text[at] == '&' ? text.find(';', at) : std::string_view::npos;
        // References are short; a far semicolon belongs to something else.
        if (semicolon == std::string_view::npos || semicolon - at > 10) {
            out += text[at++];
            continue;
        }
        const std::string_view name = text.substr(at + 1, semicolon - at - 1);
        bool decoded = false;
        // A bare "&#;" has a name of size 1, falls to the named table, matches nothing and stays
        // as written.
        if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            std::uint32_t code = 0;
            bool ok = !digits.empty();
            for (char c : digits) {
                const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                  : hex && std::isxdigit(static_cast<unsigned char>(c))
                                      ? (std::tolower(c) - 'a' + 10)
                                      : -1;
                // The range is checked before multiplying, so code is at most 0x10FFFF*16+15 and
                // fits 32 bits. A value just over the range still decodes and becomes U+FFFD.
                if (digit < 0 || code > 0x10FFFF) {
                    ok = false;
                    break;
                }
                code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
            }
            if (ok) {
                append_utf8(out, code);
                decoded = true;
            }
        } else {
            // Named references match case-sensitively, so "&AMP;" stays as written.
            for (const auto& entity : kNamed)
                if (name == entity.name) {
                    append_utf8(out, entity.code);
                    decoded = true;
                    break;
                }
        }
        // A failed reference copies only the '&' and scans on, so the rest appears as written.
        if (decoded)
            at = semicolon + 1;
        else
            out += text[at++];
    }
    return out;
}

HtmlTagList::HtmlTagList(std::string_view html) {
    std::size_t at = 0;
    while (at < html.size()) {
        if (html[at] != '<') {
            const std::size_t next = html.find('<', at);
            // Text after the last tag is dropped, not recorded.
            if (next == std::string_view::npos) break;  // text after the last tag
            const std::string_view text = html.substr(at, next - at);
            bool blank = true;
            for (char c : text) blank = blank && is_blank(c);
            // Only the presence of a text run is kept; its content is not.
            if (!blank) tags_.push_back(HtmlTag{});
            at = next;
            continue;
        }
        // The tag ends at the first ">" outside quotes.
        std::size_t end = at + 1;
        char quote = 0;
        // Quotes open a quoted section only after the first blank, so a quote inside the tag name
        // is taken literally.
        bool in_name = true;
        for (; end < html.size(); ++end) {
            const char c = html[end];
            if (quote != 0) {
                if (c == quote) quote = 0;
            } else if (c == '>') {
                break;
            } else if (!in_name && (c == '"' || c == '\'')) {
                quote = c;
            } else if (is_blank(c)) {
                in_name = false;
            }
        }
        // An unfinished tag ends the scan, dropping it and everything after it.
        if (end >= html.size()) break;  // unfinished
        HtmlTag tag = parse_tag(html.substr(at + 1, end - at - 1));
        // "<>" and "< a>" have empty names and are dropped.
        if (!tag.name.empty()) tags_.push_back(std::move(tag));
        at = end + 1;
    }
}

}  // namespace pelko
