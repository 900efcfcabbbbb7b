#pragma once

#include <span>
#include <string>
#include <vector>

#include "browser/settings/SettingEntries.h"

namespace pelko {

// The bar bands of the main window (menu bar, navigation bar, address bar, link bar) in rows,
// as the saved band layout asks. Plain logic: any thread.
//
// Reading the saved list: with nothing saved, each native bar in its own row, in the given
// order. Otherwise each saved band whose name is a native bar's comes in the saved order with
// its width and row break; names of no native bar are ignored (the desktop offers no
// third-party bands), as is a second mention of a bar; native bars the list leaves out are
// appended, each on a row of its own.
BandLayout arrange_bands(const BandLayout& saved, std::span<const std::string> native_names);

// The rows of an arrangement: a band with the break flag, and the first band, starts a row.
std::vector<BandLayout> band_rows(const BandLayout& bands);

}  // namespace pelko
