#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace pelko {

// The built-in search templates of the address box: the search words follow the last
// "=". The first is the default template (kDefaultSearchTemplate). Plain data.
struct SearchEngine {
    std::string_view label;  // the settings dialog's radio button
    std::string_view search_template;
};

inline constexpr std::size_t kSearchEngineCount = 4;

SearchEngine search_engine(std::size_t index);  // index < kSearchEngineCount

// The built-in engine whose template equals `search_template` exactly; nullopt for any
// other text (the dialog's "その他").
std::optional<std::size_t> search_engine_of(std::string_view search_template);

}  // namespace pelko
