/*
 * Edits a key file line by line, keeping each line's text as read so comments, blank lines and
 * layout survive a rewrite. Parsing records per line whether it is a group header, its key and its
 * group; get, set and remove work on those lines, and text joins them back.
 */
#include "browser/prefs/MimeAppsList.h"

#include <algorithm>

namespace pelko {

namespace {

constexpr std::string_view kBlanks = " \t\r";

// Blanks are space, tab and CR, so CRLF lines parse like LF ones; an all-blank text trims to
// empty.
std::string_view trimmed(std::string_view text) {
    const std::size_t start = text.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) return {};
    const std::size_t end = text.find_last_not_of(kBlanks);
    return text.substr(start, end - start + 1);
}

bool valid_key(std::string_view key) {
    return !key.empty() && key.find_first_of("=[]\n\r") == std::string_view::npos && trimmed(key) == key;
}

}  // namespace

MimeAppsList::Line MimeAppsList::parse(std::string text, const std::string& group) {
    Line line;
    line.group = group;
    const std::string_view content = trimmed(text);
    if (content.size() >= 2 && content.front() == '[' && content.back() == ']') {
        line.is_group = true;
        line.group = std::string(content.substr(1, content.size() - 2));
    } else if (!content.empty() && content.front() != '#') {
        const std::size_t equals = content.find('=');
        // The key is the trimmed text before the first '='; comments, blank lines and lines
        // without '=' keep an empty key.
        if (equals != std::string_view::npos) line.key = std::string(trimmed(content.substr(0, equals)));
    }
    line.text = std::move(text);
    return line;
}

MimeAppsList::MimeAppsList(std::string_view text) {
    std::string group;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        lines_.push_back(parse(std::string(text.substr(start, stop - start)), group));
        // Each line inherits the group of the line before it, so lines before any header fall in
        // the empty-named group.
        group = lines_.back().group;
        // Only input whose last line lacks a '\n' clears final_newline_; "a\n" yields one line.
        if (end == std::string_view::npos) final_newline_ = false;
        start = stop + 1;
    }
}

std::optional<std::string> MimeAppsList::get(std::string_view group, std::string_view key) const {
    std::optional<std::string> value;
    for (const Line& line : lines_) {
        if (line.is_group || line.group != group || line.key != key) continue;
        const std::string_view text = line.text;
        // The last matching entry wins; its value is the trimmed text after the first '=', e.g.
        // "Default = b.desktop " gives "b.desktop".
        value = std::string(trimmed(text.substr(text.find('=') + 1)));
    }
    return value;
}

bool MimeAppsList::set(std::string_view group, std::string_view key, std::string_view value) {
    if (!valid_key(key) || value.find_first_of("\n\r") != std::string_view::npos) return false;
    const std::string name(group);
    const std::string entry = std::string(key) + "=" + std::string(value);
    bool placed = false;
    for (auto it = lines_.begin(); it != lines_.end();) {
        if (it->is_group || it->group != group || it->key != key) {
            ++it;
        } else if (!placed) {
            it->text = entry;
            placed = true;
            ++it;
        } else {
            it = lines_.erase(it);
        }
    }
    if (placed) return true;

    auto first = std::find_if(lines_.begin(), lines_.end(),
                              [&](const Line& line) { return line.is_group && line.group == group; });
    if (first == lines_.end()) {
        // A new group goes at the end, after one blank separator line unless the file already ends
        // with a blank line.
        if (!lines_.empty() && !trimmed(lines_.back().text).empty())
            lines_.push_back(parse("", lines_.back().group));
        lines_.push_back(parse("[" + name + "]", name));
        lines_.push_back(parse(entry, name));
        final_newline_ = true;
        return true;
    }
    // After the group's last entry, before the blank lines that end it.
    auto end = std::find_if(first + 1, lines_.end(), [](const Line& line) { return line.is_group; });
    auto insert = end;
    while (insert - 1 != first && trimmed((insert - 1)->text).empty()) --insert;
    if (insert == lines_.end()) final_newline_ = true;
    lines_.insert(insert, parse(entry, name));
    return true;
}

void MimeAppsList::remove(std::string_view group, std::string_view key) {
    // The header stays even when its group is left empty.
    std::erase_if(lines_,
                  [&](const Line& line) { return !line.is_group && line.group == group && line.key == key; });
}

std::string MimeAppsList::text() const {
    std::string out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i].text;
        if (i + 1 < lines_.size() || final_newline_) out += '\n';
    }
    return out;
}

}  // namespace pelko
