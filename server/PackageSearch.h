#pragma once

#include <string>

#include "memo/Clock.h"
#include "share/protocol/SearchQuery.h"

namespace server {

// What a search finds, the same for every package store: packages with objects whose time
// is less than `days` whole days from the query's time (modes 0 to 2; the bounds below,
// both inclusive, say it exactly without overflow for any time a peer sends), or whose
// address contains the text with ASCII letters compared without case, byte by byte
// (mode 3; Shift_JIS is never decoded). Other modes find nothing.
class PackageSearch {
public:
    explicit PackageSearch(const share::SearchQuery& query);

    bool by_text() const { return mode_ == share::kSearchText; }
    bool finds_nothing() const { return mode_ > share::kSearchText || (!by_text() && earliest_ > latest_); }
    bool matches(const std::string& address, memo::Time time) const;

    // Modes 0 to 2: the first and last package time found.
    memo::Time earliest() const { return earliest_; }
    memo::Time latest() const { return latest_; }
    // Mode 3: the text folded.
    const std::string& folded_text() const { return folded_; }

    // ASCII capitals to small letters, every other byte as it is.
    static std::string fold(std::string text);

private:
    std::uint32_t mode_;
    memo::Time earliest_ = 0;
    memo::Time latest_ = -1;
    std::string folded_;
};

}  // namespace server
