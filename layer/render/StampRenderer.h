#pragma once

#include "layer/render/PaintTarget.h"
#include "layer/render/StampLibrary.h"
#include "memo/StampObject.h"

namespace layer {

// Paints a stamp: its picture from the library stretched over its rectangle with its alpha
// (an exact fit is blended pixel for pixel); a stamp missing from the library (or without a
// library) is a red cross, pen 3 pixels wide, corner to corner. The caller has done the
// clip test.
void draw_stamp(const memo::StampObject& stamp, const PaintTarget& target, const StampLibrary* stamps);

}  // namespace layer
