#pragma once

#include <optional>
#include <string>
#include <vector>

#include "layer/anchor/PageText.h"
#include "memo/Anchor.h"
#include "memo/Geometry.h"

namespace layer {

// The anchor of an object from what the page found under its anchor points (`found`, one
// per point of `points`, see anchor_points), recorded where the points are now. `frame` is
// the address (UTF-8) of the frame's document, empty for the top document. What the page
// said is untrusted: strings that are no UTF-8 are dropped, longer ones cut to the
// format's bounds (the quote and the suffix keep their beginnings, the prefix its end).
// nullopt when the first point has nothing to be found by.
std::optional<memo::Anchor> anchor_of(const std::vector<RecordedPoint>& found,
                                      const std::vector<memo::Point>& points, const std::string& frame);

}  // namespace layer
