#pragma once

#include <cairo.h>

#include <cstdint>

#include "memo/Geometry.h"

namespace layer {

class PageLayer;

// One edit mode's behaviour: select, erase, freehand, text, primitive, stamp, effect. One
// instance per mode lives for the whole run; the program-wide current tool (EditModes)
// receives the mouse events of the active tab's layer. Mouse operations take layer client
// coordinates and MouseFlag bits and answer true when the event goes on to the page, false
// when the tool consumed it. UI thread only.
class DrawTool {
public:
    virtual ~DrawTool() = default;

    // Paints the object being drawn, over one document: `cr` draws in client coordinates
    // and is clipped to `clip` (the document's frame rectangle within the area being
    // painted); a page point p lies at p + `page_origin`.
    virtual void DrawFeedback(cairo_t* cr, const memo::Rect& clip, memo::Point page_origin) = 0;
    // The tool becomes current: show its option panel, clear the selection where the tool
    // says so, give the layer the focus.
    virtual void Activate() = 0;
    // The tool stops being current: hide its option panel, end any editing binding.
    virtual void Deactivate() = 0;
    // The layer of the active tab (null: none); the tool keeps it until the next Attach.
    virtual void Attach(PageLayer* layer) = 0;
    // The delete command in this mode.
    virtual void Delete() = 0;

    virtual bool OnMouseMove(std::uint32_t flags, std::int32_t x, std::int32_t y) = 0;
    virtual bool OnLButtonDown(std::uint32_t flags, std::int32_t x, std::int32_t y) = 0;
    virtual bool OnLButtonUp(std::uint32_t flags, std::int32_t x, std::int32_t y) = 0;
    virtual bool OnRButtonDown(std::uint32_t flags, std::int32_t x, std::int32_t y) = 0;
    virtual bool OnRButtonUp(std::uint32_t flags, std::int32_t x, std::int32_t y) = 0;
    virtual bool OnMButtonDown(std::uint32_t flags, std::int32_t x, std::int32_t y) = 0;
    virtual bool OnMButtonUp(std::uint32_t flags, std::int32_t x, std::int32_t y) = 0;
};

}  // namespace layer
