#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace memo {

// The form in which memo text is searched: Unicode compatibility composition (NFKC), then
// full case folding, then NFKC again (folding can leave a sequence that composes), so that
// "ＴＯＤＯ", "Todo" and "todo" are the same text, and so are "ｶﾞ" and "ガ". Invalid UTF-8
// becomes U+FFFD first. The same function serves the index and every query: a text found
// in one store is found in all of them. Any thread.
std::string searchable_text(std::string_view utf8);

// A typed query as searched: its searchable form without control characters (a memo line
// holds none, and a line break would join two lines or two names). Every store's search
// (the index beside package files, a database) takes a query this way.
std::string query_text(std::string_view typed);

// The number of characters (code points) of valid UTF-8.
std::size_t character_count(std::string_view utf8);

}  // namespace memo
