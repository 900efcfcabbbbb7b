#include "browser/prefs/SearchEngines.h"

#include <array>

#include "browser/app/StartupDefaults.h"

namespace pelko {

namespace {

// Paths and queries are fixed; the hosts are ours to choose.
constexpr std::array<SearchEngine, kSearchEngineCount> kEngines{{
    {"Google", kDefaultSearchTemplate},
    {"goo", "https://search.goo.ne.jp/web.jsp?from=Pelko&PT=Pelko&IE=sjis&MT="},
    {"Yahoo!", "https://search.yahoo.co.jp/bin/search?p="},
    {"MSN", "https://www.bing.com/results.aspx?v=1&RS=CHECKED&CY=ja&FORM=MSNH&cp=932&q="},
}};

}  // namespace

SearchEngine search_engine(std::size_t index) { return kEngines[index]; }

std::optional<std::size_t> search_engine_of(std::string_view search_template) {
    for (std::size_t i = 0; i < kEngines.size(); ++i)
        if (kEngines[i].search_template == search_template) return i;
    return std::nullopt;
}

}  // namespace pelko
