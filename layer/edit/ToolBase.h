#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "layer/edit/DrawTool.h"
#include "layer/edit/FeedbackPainter.h"
#include "layer/edit/ToolServices.h"
#include "memo/MemoObject.h"
#include "memo/MemoPackage.h"

namespace layer {

class ObjectPainter;

// What the tools have in common: the layer of the active tab (held with its liveness, so a
// tab that went is never touched), the press on a document's content, erasing under the
// pointer, and the feedback of objects just made, which stays on the overlay until the
// page has painted them in its tiles (so nothing flickers).
//
// Tools name packages by address and objects by id between events, and look them up again
// each time: the store may replace or free a package at any time between two events.
// `services` and `painter` must outlive the tool. UI thread only.
class ToolBase : public DrawTool {
public:
    void Attach(PageLayer* layer) override;
    void Delete() override {}
    bool OnRButtonDown(std::uint32_t, std::int32_t, std::int32_t) override { return false; }
    bool OnRButtonUp(std::uint32_t, std::int32_t, std::int32_t) override { return false; }
    bool OnMButtonDown(std::uint32_t, std::int32_t, std::int32_t) override { return true; }
    bool OnMButtonUp(std::uint32_t, std::int32_t, std::int32_t) override { return true; }

protected:
    ToolBase(ToolServices& services, ObjectPainter& painter);
    ~ToolBase() override;

    // A press on a document's content, where the tool's object will go.
    struct Press {
        memo::Point client;
        memo::Point page;
        memo::Point origin;    // the document's PageOrigin at the press
        std::string address;  // its package's store address
    };

    // The attached layer; null when there is none or it went.
    PageLayer* layer() const;
    // The press prologue of the creating tools: sets the cursor, finds the document under
    // the point; nullopt when there is none or the point is outside its frame rectangle (a
    // scroll bar), or its address cannot hold memos: the press then goes to the page.
    // Focuses the layer.
    std::optional<Press> press_on_page(std::int32_t x, std::int32_t y, ToolCursor cursor);
    // The package at the address, created when missing (null for no address or no layer).
    memo::MemoPackage* package_at(const std::string& address) const;
    // Deletes the object under the client point when the user may edit it and it is of kind
    // `type` (0: any kind).
    void erase_at(std::int32_t x, std::int32_t y, std::uint32_t type);
    // The right-button eraser of the freehand and stamp modes: from the press to the release
    // the objects of kind `type` under the pointer are erased (see `erase_at`); the pointer is
    // the eraser meanwhile and `cursor` again afterwards.
    void begin_erasing(std::int32_t x, std::int32_t y, std::uint32_t type);
    void end_erasing(ToolCursor cursor);
    // True when `document` holds the package at `address`.
    static bool is_document_of(const FrameDocument& document, const std::string& address);
    // Where page point (0, 0) of the document at `address` lies now, in client coordinates;
    // `fallback` when the document is not there. The page may scroll during a drag (the
    // wheel, its own scripts), so a drag asks at every event, never only at the press.
    memo::Point page_origin(const std::string& address, memo::Point fallback) const;

    // Shows `object` (page coordinates of the document at `address`) until the page painted
    // the tiles that hold it now.
    void linger(const memo::MemoObject& object, const std::string& address);
    // Paints what lingers on the document.
    void draw_lingering(cairo_t* cr, const FrameDocument& document, const memo::Rect& clip);

    // Erases under the pointer while the right button is held (true), else false.
    bool erase_moving(std::int32_t x, std::int32_t y);

    ToolServices& services_;
    FeedbackPainter feedback_;

private:
    struct Lingering {
        std::unique_ptr<memo::MemoObject> object;
        std::string address;
        std::uint64_t serial = 0;
    };

    PageLayer* layer_ = nullptr;
    std::weak_ptr<const bool> layer_alive_;
    std::uint32_t erasing_ = 0;  // the kind a right drag erases; 0: none
    std::vector<Lingering> lingering_;
    std::uint64_t next_serial_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace layer
