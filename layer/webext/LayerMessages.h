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

// View -> page: the outlines drawn over the document, replacing the previous ones.
//   (t a(iiiiu))
//   document id; for each: page left, top, right, bottom, and its kind (kMark*).
inline constexpr char kMarks[] = "Layer.Marks";
inline constexpr char kMarksType[] = "(ta(iiiiu))";
enum MarkKind : unsigned {
    kMarkFrame = 0,        // a selection frame (dotted) or the selected area
    kMarkFrameHandle = 1,  // a selection frame with a resize handle at the bottom-right corner
    kMarkReflowed = 2,     // a dashed frame: an object shown moved, its text wrapped anew
    kMarkLost = 3,         // a badge at the top-right corner: an object whose anchor is lost
};

// View -> page: hide (true) or show (false) the layer of every document, for snapshots of
// the bare page. The reply (no parameters) comes once the change is on screen.  (b)
inline constexpr char kHideTiles[] = "Layer.HideTiles";
inline constexpr char kHideTilesType[] = "(b)";

// View -> page: the reply (no parameters) comes once everything sent before is on screen.
inline constexpr char kWhenPainted[] = "Layer.WhenPainted";

// View -> page: every document reports its geometry again (no parameters).
inline constexpr char kReport[] = "Layer.Report";

// Anchors: the document's rendered text is its text nodes in order (not those of script,
// style, template, noscript and title elements), every run of white space collapsed to one
// space, a space at the start dropped. Positions are code points of it.

// View -> page: the document's text; from then on the document sends kReflowed.  (t)
//   Reply (uus): text generation (0: no such document), layout generation, the text (UTF-8).
inline constexpr char kText[] = "Layer.Text";
inline constexpr char kTextType[] = "(t)";
inline constexpr char kTextReplyType[] = "(uus)";

// Page -> view: the document's text or layout may have changed (a resize, a change of its
// text, fonts that arrived), events close together making one message.  (tuu)
//   document id, text generation, layout generation.
inline constexpr char kReflowed[] = "Layer.Reflowed";
inline constexpr char kReflowedType[] = "(tuu)";

// View -> page: boxes of text ranges and elements.  (tua(uub)as)
//   document id; the text generation the ranges are of; ranges [start, end) with whether
//   their line boxes are wanted; CSS paths of elements.
//   Reply (ua(iiii)aua(iiii)a(iiii)): the text generation now (the answer holds only when it
//   is the one asked for); per range the box (x, y, width, height; page pixels, 0 x 0 when
//   none is shown) of its first character; per range the number of its line boxes, then
//   those boxes one range after another (top to bottom, at most kMaxLines a range); per path
//   the element's box (width -1: no element).
inline constexpr char kBoxes[] = "Layer.Boxes";
inline constexpr char kBoxesType[] = "(tua(uub)as)";
inline constexpr char kBoxesReplyType[] = "(ua(iiii)aua(iiii)a(iiii))";

// View -> page: what lies under page points, to anchor a new or moved object.  (ta(ii))
//   Reply (a(bsssuusiiiiii)), per point: whether a character was found; the quote beginning
//   with it, its prefix and suffix (UTF-8); its code points [start, end); the CSS path of the
//   nearest element with a box; the point minus the character's box (or the element's);
//   the element's box (x, y, width, height).
inline constexpr char kAnchor[] = "Layer.Anchor";
inline constexpr char kAnchorType[] = "(ta(ii))";
inline constexpr char kAnchorReplyType[] = "(a(bsssuusiiiiii))";

// Bounds both sides hold to: ranges and paths of one request, line boxes of one range,
// points of one anchor request, bytes of a text.
inline constexpr unsigned kMaxRanges = 1u << 17;
inline constexpr unsigned kMaxLines = 64;
inline constexpr unsigned kMaxAnchorPoints = 16;
inline constexpr unsigned kMaxTextBytes = 16u << 20;
// Bytes of a CSS path, and of a quote or its context as the page answers them (the browser
// cuts them to the format's bounds).
inline constexpr unsigned kMaxPathBytes = 2048;
inline constexpr unsigned kMaxQuoteBytes = 1024;

// Largest tile side the extension accepts; larger tiles are refused.
inline constexpr int kMaxTileSide = 2048;

}  // namespace layer::messages
