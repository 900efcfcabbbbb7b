#pragma once

namespace layer::webext {

// The script our extension runs in each document, in a script world of its own that page
// scripts cannot see. Evaluated, it gives a function that takes the native bridge
//   { report(address, numbers), painted(token) }
// and answers the document's layer:
//   { putTile(x, y, width, height, Uint8ClampedArray rgba), dropTile(x, y), clearTiles(),
//     setMarks(numbers), hide(bool), afterPaint(token), report() }
// `numbers` given to report: path length, the path, the geometry values of LayerMessages.h,
// the frame count, then index, x, y, width, height per frame. setMarks takes left, top,
// right, bottom, handle (0 or 1) per outline.
extern const char kLayerScript[];

}  // namespace layer::webext
