/*
 * Turns one package into the text the memo search looks at. Every object adds its owner name to
 * `authors`, at most once per package. Every text box adds its lines to `body`. Both use the
 * `searchable_text` form, one entry per line, and empty entries are dropped.
 */
#include "memo/search/PackageText.h"

#include <string_view>

#include "foundation/util/DisplayText.h"
#include "memo/TextBoxObject.h"
#include "memo/search/SearchText.h"

namespace memo {

namespace {

// Empty lines are never added, so `lines` never holds an empty entry or a doubled separator.
void append_line(std::string& lines, const std::string& line) {
    if (line.empty()) return;
    if (!lines.empty()) lines += '\n';
    lines += line;
}

bool has_line(std::string_view lines, std::string_view line) {
    // The bound is `<=` so that the last entry, which has no '\n' after it, is also compared. Once
    // `start` passes the size, the loop ends.
    for (std::size_t start = 0; start <= lines.size();) {
        std::size_t end = lines.find('\n', start);
        if (end == std::string_view::npos) end = lines.size();
        if (lines.substr(start, end - start) == line) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

PackageText PackageText::of(const MemoPackage& package) {
    PackageText text;
    for (std::size_t i = 0; i < package.object_count(); ++i) {
        const MemoObject& object = *package.object_at(i);
        if (!object.owner().empty()) {
            const std::string author = searchable_text(tarn::display_text(object.owner()));
            if (!has_line(text.authors, author)) append_line(text.authors, author);
        }
        // Objects that are not text boxes still count for their owner, which was added above.
        const auto* box = dynamic_cast<const TextBoxObject*>(&object);
        if (box == nullptr) continue;
        // Lines end in CR LF (older files: LF); a line never spans a break of either kind.
        std::string_view stored = box->text;
        // Splitting at either CR or LF makes "a\r\nb" give "a", then an empty piece between CR and
        // LF, then "b". The `end > start` test skips the empty piece, so the body becomes "a\nb".
        for (std::size_t start = 0; start < stored.size();) {
            std::size_t end = stored.find_first_of("\r\n", start);
            if (end == std::string_view::npos) end = stored.size();
            if (end > start)
                append_line(text.body,
                            searchable_text(tarn::display_text(stored.substr(start, end - start))));
            start = end + 1;
        }
    }
    return text;
}

}  // namespace memo
