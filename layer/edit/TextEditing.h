#pragma once

#include "layer/edit/FrameDocument.h"
#include "layer/edit/ObjectRef.h"
#include "layer/edit/ToolServices.h"
#include "memo/TextBoxObject.h"

namespace layer {

class PageLayer;

// Where the editor of a text box goes: the box's text body in client coordinates of its
// document, shrunk by 7 pixels on the left, 10 at the top, 7 on the right and 2 at the
// bottom, so the typed text sits where the box shows it.
TextEditRequest text_edit_request(const memo::TextBoxObject& box, const FrameDocument& document);

// Opens the editor on a text box of the page (in select mode, or a click on a box in text
// mode). When the user confirms a changed text, the change is recorded for undo and the
// box takes the text; the box is looked up again then, and nothing happens if it went.
// False when the box or its document is not there (nothing opens).
bool edit_text_box(PageLayer& layer, ToolServices& services, const ObjectRef& box);

}  // namespace layer
