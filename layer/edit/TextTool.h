#pragma once

#include "layer/edit/BoxTool.h"
#include "memo/TextBoxObject.h"

namespace layer {

// The settings of the next text box (the text option panel edits them).
struct TextOptions {
    TextOptions();
    memo::LogFont font;  // a 12-point Japanese face
    memo::Color text_color = 0x000000;
    memo::Color background_color = 0xC8FFC8;
    std::uint8_t opacity = 218;
    std::int32_t shape = memo::TextBoxObject::kRoundedBox;
};

// Text mode: a drag marks a box (held at 5 x 5 at least while dragging) and opens the
// in-place editor over it; confirming the text makes the text box, and the program is in
// select mode. A click (the second of a double click) on a text box the user may edit
// selects it and opens its editor. UI thread only.
class TextTool : public BoxTool {
public:
    TextTool(ToolServices& services, ObjectPainter& painter)
        : BoxTool(services, painter, Behaviour{5, false, false, ToolCursor::Text}) {}

    TextOptions options;

    void DrawFeedback(cairo_t* cr, const FrameDocument& document, const memo::Rect& clip) override;
    void Deactivate() override;
    bool OnLButtonDblClk(std::uint32_t flags, std::int32_t x, std::int32_t y) override;

protected:
    memo::BoxObject& shape() override { return template_; }
    void apply_options() override;
    void finish(const std::string& address) override;
    void release_without_drag(std::int32_t x, std::int32_t y) override;

private:
    memo::TextBoxObject template_;
    bool editing_ = false;
    std::string editing_address_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace layer
