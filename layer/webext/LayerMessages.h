#pragma once

// Messages between the browser (the tab's web view) and our web process extension, which
// keeps the memo tiles inside each document of the page. Every name is "Domain.Action";
// parameters are GVariants of the types given here. A document is named by the 64-bit id
// the extension gives it when its window object appears (the web process id in the high
// half, a counter in the low half), so ids of a new web process never meet old ones.
//
// Page coordinates are CSS pixels from the top-left corner of the document's content,
// independent of scrolling. Viewport coordinates are CSS pixels from the top-left corner of
// the document's own viewport (for a frame: the frame's content box).
namespace layer::messages {

// Page -> view, whenever a document loads, scrolls, resizes or changes its frames.
//   (t s ai ai a(iiiii))
//   document id; address (UTF-8);
//   path: the frame indices from the top document down to this one (empty for the top);
//   values (kValueCount): see the kValue* indices;
//   frames: for each child frame found, (index in window.frames, x, y, width, height) of
//   the frame's content box in this document's viewport coordinates.
inline constexpr char kGeometry[] = "Layer.Geometry";
inline constexpr char kGeometryType[] = "(tsaiaia(iiiii))";
enum GeometryValue : int {
    kValueClientWidth = 0,   // viewport without scroll bars
    kValueClientHeight = 1,
    kValueViewWidth = 2,     // viewport with scroll bars
    kValueViewHeight = 3,
    kValueScrollX = 4,
    kValueScrollY = 5,
    kValueScrollWidth = 6,   // the document's scroll size
    kValueScrollHeight = 7,
    kValueCount = 8,
};

// Page -> view: the document went away (its frame was removed or navigated).  (t)
inline constexpr char kDocumentGone[] = "Layer.DocumentGone";
inline constexpr char kDocumentGoneType[] = "(t)";

// View -> page: paint a tile.  (t i i i i ay)
//   document id, page x, page y, width, height, width * height * 4 bytes of B, G, R, A
//   (straight alpha), rows top to bottom. A tile at the same origin is replaced.
inline constexpr char kPutTile[] = "Layer.PutTile";
inline constexpr char kPutTileType[] = "(tiiiiay)";

// View -> page: remove the tile at that origin.  (t i i)
inline constexpr char kDropTile[] = "Layer.DropTile";
inline constexpr char kDropTileType[] = "(tii)";

// View -> page: remove every tile of the document.  (t)
inline constexpr char kClearTiles[] = "Layer.ClearTiles";
inline constexpr char kClearTilesType[] = "(t)";

// View -> page: the outlines drawn over the document (selection frame, selected area),
// replacing the previous ones.  (t a(iiiib))
//   document id; for each: page left, top, right, bottom, and whether a resize handle sits
//   at the bottom-right corner.
inline constexpr char kMarks[] = "Layer.Marks";
inline constexpr char kMarksType[] = "(ta(iiiib))";

// View -> page: hide (true) or show (false) the layer of every document, for snapshots of
// the bare page. The reply (no parameters) comes once the change is on screen.  (b)
inline constexpr char kHideTiles[] = "Layer.HideTiles";
inline constexpr char kHideTilesType[] = "(b)";

// View -> page: the reply (no parameters) comes once everything sent before is on screen.
inline constexpr char kWhenPainted[] = "Layer.WhenPainted";

// View -> page: every document reports its geometry again (no parameters).
inline constexpr char kReport[] = "Layer.Report";

// Largest tile side the extension accepts; larger tiles are refused.
inline constexpr int kMaxTileSide = 2048;

}  // namespace layer::messages
