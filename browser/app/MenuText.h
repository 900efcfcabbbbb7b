#pragma once

#include <string>
#include <string_view>

namespace pelko {

// A menu text as the program writes it ("閲覧モード\t(&N)", "お気に入りの整理(&O)...") in the
// form GTK menus take: "&" before the mnemonic letter becomes "_", "&&" a plain "&", a "_" of
// the text is doubled so it shows, and the tab that set the mnemonic apart becomes a blank.
// Plain logic.
std::string mnemonic_label(std::string_view text);

// A text a page gave (a title) as a plain menu label: "_" doubled, so no letter is taken as a
// mnemonic.
std::string literal_label(std::string_view text);

}  // namespace pelko
