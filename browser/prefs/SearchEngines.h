#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>

#include "browser/address/SearchEngines.h"

namespace pelko {

// The built-in search templates of the address box (`kSearchEngines`), as the settings
// dialog offers them; the first is the default template.
inline constexpr std::size_t kSearchEngineCount = std::size(kSearchEngines);

SearchEngine search_engine(std::size_t index);  // index < kSearchEngineCount

// The built-in engine whose template equals `search_template` exactly; nullopt for any
// other text (the dialog's "その他").
std::optional<std::size_t> search_engine_of(std::string_view search_template);

}  // namespace pelko
