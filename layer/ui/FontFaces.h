#pragma once

#include <string>
#include <vector>

namespace layer {

// The font faces the text panel offers (UTF-8 family names): the outline fonts that cover
// Japanese first, then the other outline fonts, each group sorted by name, asked of
// fontconfig once per run. UI thread only.
const std::vector<std::string>& font_faces();

}  // namespace layer
