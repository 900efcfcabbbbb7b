#pragma once

namespace pelko {

// The built-in search templates: the words typed into the address box follow the last "=".
// Path and query are fixed (every engine gets its words in Shift_JIS); the hosts are ours.
inline constexpr const char kGoogleSearchTemplate[] =
    "https://www.google.co.jp/search?hl=ja&lr=lang_ja&ie=SJIS&q=";
inline constexpr const char kGooSearchTemplate[] =
    "https://search.goo.ne.jp/web.jsp?from=Pelko&PT=Pelko&IE=sjis&MT=";
inline constexpr const char kYahooSearchTemplate[] = "https://search.yahoo.co.jp/bin/search?p=";
inline constexpr const char kMsnSearchTemplate[] =
    "https://www.bing.com/results.aspx?v=1&RS=CHECKED&CY=ja&FORM=MSNH&cp=932&q=";

// An engine as the settings dialog offers it.
struct SearchEngine {
    const char* label;  // UTF-8, as the dialog shows it
    const char* search_template;
};

inline constexpr SearchEngine kSearchEngines[] = {
    {"Google", kGoogleSearchTemplate},
    {"goo", kGooSearchTemplate},
    {"Yahoo!", kYahooSearchTemplate},
    {"MSN", kMsnSearchTemplate},
};

}  // namespace pelko
