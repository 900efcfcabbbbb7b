/*
 * Maps between built-in search-engine indexes and their templates, so the dialog's radio buttons
 * and template edit stay in agreement.
 */
#include "browser/prefs/SearchEngines.h"

namespace pelko {

SearchEngine search_engine(std::size_t index) { return kSearchEngines[index]; }

std::optional<std::size_t> search_engine_of(std::string_view search_template) {
    for (std::size_t i = 0; i < kSearchEngineCount; ++i)
        if (search_template == kSearchEngines[i].search_template) return i;
    return std::nullopt;
}

}  // namespace pelko
