#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/prefs/AssociationStore.h"

namespace pelko {

// The "関連付け" page: which kinds of files and addresses the desktop opens with Pelko.
//
// A box is checked when Pelko is the desktop's default for every MIME type of its kind.
// Checking it (OK) makes Pelko the user's choice for those types; the user's choice from
// before is kept as a backup first, unless a backup exists already (the first one is
// kept, so it always holds the choice from before Pelko). Unchecking it puts every backup
// back exactly (no choice, when the user had none) and removes it; a type without a
// backup is left alone. OK acts only on boxes whose state the user changed, so an
// unchecked box nobody touched never puts an old backup over another program's choice.
//
// `store` must outlive it. UI thread only.
class FileAssociations {
public:
    static constexpr std::size_t kKindCount = 8;
    using Boxes = std::array<bool, kKindCount>;

    struct Kind {
        std::string_view label;  // the check box
        std::vector<std::string_view> mime_types;
    };
    static const Kind& kind(std::size_t index);  // index < kKindCount

    // `desktop_id`: Pelko's desktop entry ("pelko.desktop"). `before_taking` runs once
    // before OK first makes Pelko the choice for a type (it makes sure the entry exists).
    FileAssociations(AssociationStore& store, std::string desktop_id,
                     std::function<void()> before_taking = {});

    // The boxes as the page shows them when it opens.
    Boxes current();
    // OK: applies the boxes that differ between `shown` and `chosen`, then commits.
    // False when the store could not write.
    bool apply(const Boxes& shown, const Boxes& chosen);

    void associate(std::size_t index);
    void dissociate(std::size_t index);

private:
    AssociationStore& store_;
    std::string desktop_id_;
    std::function<void()> before_taking_;
};

}  // namespace pelko
