#pragma once

#include <string>
#include <string_view>

namespace pelko {

// The settings file's own escaping of texts (addresses, titles, folder and user names,
// band names): each of & < > " ' blank - _ . is replaced by a token (%AND% %L% %G% %DQ% %SQ%
// %SP% %H% %U% %D%); a percent sign is left alone, and so is the second byte of a Shift_JIS
// character. Unescaping replaces the tokens back in the same order, so a token that was
// already in the text comes back as its character.
std::string EscapeSettingText(std::string_view text);
std::string UnescapeSettingText(std::string_view text);

}  // namespace pelko
