#pragma once

#include <functional>
#include <optional>
#include <string>

#include "layer/edit/EditMode.h"
#include "layer/edit/ObjectRef.h"
#include "memo/Geometry.h"
#include "memo/LogFont.h"

namespace layer {

// The pointer shapes of the tools.
enum class ToolCursor { Select, Pen, Eraser, Text, Stamp };

// Where and how the in-place text editor opens over the active tab's page.
struct TextEditRequest {
    memo::Rect client_rect;  // layer client coordinates
    std::string text;        // UTF-8, lines separated by LF
    memo::LogFont font;
    memo::Color text_color = 0;
    memo::Color background_color = 0xFFFFFF;
};

// What the tools and the edit commands need of the program around them, beyond the layer:
// the mode, the pointer, the text editor, and questions to the user. The application
// implements it with GTK; tests record the calls. UI thread only.
class ToolServices {
public:
    virtual ~ToolServices() = default;

    // Makes another mode current (a creating tool switches to select after it created).
    virtual void switch_mode(EditMode mode) = 0;
    virtual void set_cursor(ToolCursor cursor) = 0;

    // Opens the text editor over the active tab's page. `done` runs exactly once, when the
    // editor closes (never from within this call): with the text (UTF-8, LF between lines)
    // when the user confirmed it (a click outside the editor), with nullopt when cancelled
    // (Esc).
    virtual void edit_text(const TextEditRequest& request, std::function<void(std::optional<std::string>)> done) = 0;
    // Closes an open editor as confirmed (the mode changes, the tab or the program closes);
    // its `done` has run when this returns, so what was typed is in its package.
    virtual void finish_text_edit() = 0;

    // A message with an OK button (UTF-8).
    virtual void show_message(const std::string& text) = 0;
    // A question with Yes and No (UTF-8); true for Yes.
    virtual bool ask_yes_no(const std::string& text) = 0;

    // The select mode's menu of an object (its properties) at the pointer.
    virtual void object_menu(const ObjectRef&) {}
};

}  // namespace layer
