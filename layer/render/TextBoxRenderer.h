#pragma once

#include <optional>
#include <string>

#include "layer/render/PaintTarget.h"
#include "layer/render/TextLayout.h"
#include "memo/TextBoxObject.h"

namespace layer {

// The part of a text box that holds text (the in-place editor uses it too): the whole
// normalised rectangle for the rounded box, the rectangle without its bottom fifth (the
// tail) for the speech balloon.
Box text_body(const memo::TextBoxObject& box);

// Paints a text box: the background (only when its opacity is not 0; shape 0 a rounded box,
// shape 1 a rounded box with a tail, other shapes none) blended with the opacity, then the
// lines clipped to the body, link lines underlined. The caller has done the clip test.
void draw_text_box(const memo::TextBoxObject& box, const PaintTarget& target, TextLayout& text);

// The link under a page point: the text (UTF-8) of the first link line whose measured
// rectangle holds the point, laid out exactly as drawn; none otherwise.
std::optional<std::string> link_at(const memo::TextBoxObject& box, memo::Point point, TextLayout& text);

}  // namespace layer
