#pragma once

namespace layer::webext {

// The anchor half of our script in each document (in our own script world, like the layer
// script). Evaluated, it gives a function that takes the native bridge
//   { reflowed(textGeneration, layoutGeneration) }
// and answers
//   { text() -> [textGeneration, layoutGeneration, text],
//     boxes(textGeneration, Uint32Array ranges (start, end, lines) ..., [css paths])
//       -> { gen, first: Int32Array, counts: Uint32Array, lines: Int32Array, elements: Int32Array },
//     anchors(Int32Array points (x, y) ...)
//       -> [[found, exact, prefix, suffix, start, end, css, dx, dy, left, top, width, height] ...] }
// as LayerMessages.h describes them (kText, kBoxes, kAnchor). After the first text() the
// document calls reflowed when its text or layout may have changed.
extern const char kAnchorScript[];

}  // namespace layer::webext
