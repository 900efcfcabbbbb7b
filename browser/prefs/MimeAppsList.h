#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelko {

// Edits the text of a desktop key file such as mimeapps.list ("[Group]" lines, then
// "key=value" lines) without disturbing anything it does not change: comments, blank
// lines, other groups and keys, their order and spelling stay byte for byte. A group may
// appear more than once; as desktop readers do, its keys are merged and the last value of
// a key wins. Plain logic.
class MimeAppsList {
public:
    explicit MimeAppsList(std::string_view text = {});

    // The value of a key (blanks around "=" and at the end removed); nullopt when absent.
    std::optional<std::string> get(std::string_view group, std::string_view key) const;
    // Sets a key: the first line of it in the group takes the value and later ones go;
    // a new key goes after the group's last entry, a new group at the end of the text.
    // False (nothing changed) for a value or key that a line cannot hold (a line break,
    // or a key with "=", "[" or "]" or blanks at either end).
    bool set(std::string_view group, std::string_view key, std::string_view value);
    // Removes every line of the key in the group; the group line stays.
    void remove(std::string_view group, std::string_view key);

    std::string text() const;

private:
    struct Line {
        std::string text;
        std::string group;  // the group the line belongs to ("" before the first)
        bool is_group = false;
        std::string key;  // for entry lines, else empty
    };
    static Line parse(std::string text, const std::string& group);

    std::vector<Line> lines_;
    bool final_newline_ = true;
};

}  // namespace pelko
