/*
 * Orders bands from the saved list, then the missing native names, checking the list being built
 * so each native bar appears once; band_rows cuts that order into rows.
 */
#include "browser/app/BandArrangement.h"

#include <algorithm>

namespace pelko {

BandLayout arrange_bands(const BandLayout& saved, std::span<const std::string> native_names) {
    BandLayout bands;
    auto placed = [&](const std::string& name) {
        return std::any_of(bands.begin(), bands.end(), [&](const BandInfo& band) { return band.name == name; });
    };
    for (const BandInfo& band : saved) {
        const bool native = std::find(native_names.begin(), native_names.end(), band.name) != native_names.end();
        // A negative saved width becomes 0; the saved row break is kept as it is.
        if (native && !placed(band.name)) bands.push_back({band.name, std::max(band.cx, 0), band.line_break});
    }
    for (const std::string& name : native_names)
        if (!placed(name)) bands.push_back({name, 0, true});
    return bands;
}

std::vector<BandLayout> band_rows(const BandLayout& bands) {
    std::vector<BandLayout> rows;
    for (const BandInfo& band : bands) {
        // The first band opens a row even without its break flag.
        if (rows.empty() || band.line_break) rows.emplace_back();
        rows.back().push_back(band);
    }
    return rows;
}

}  // namespace pelko
