/*
 * Opens the text editor on a text box and writes the confirmed text back. The request maps the
 * box's text body from page into client coordinates of its document; the callback checks the
 * layer's liveness and looks the box up again before touching it.
 */
#include "layer/edit/TextEditing.h"

#include "layer/edit/MemoText.h"
#include "layer/edit/PageLayer.h"
#include "layer/render/TextBoxRenderer.h"

namespace layer {

TextEditRequest text_edit_request(const memo::TextBoxObject& box, const FrameDocument& document) {
    // Example: with the page origin at (0, 0), a body {100, 50, 300, 150} gives the editor {107,
    // 60, 293, 148}.
    const Box body = text_body(box).offset(document.PageOrigin().x, document.PageOrigin().y);
    TextEditRequest request;
    request.client_rect = {static_cast<std::int32_t>(body.left + 7), static_cast<std::int32_t>(body.top + 10),
                           static_cast<std::int32_t>(body.right - 7), static_cast<std::int32_t>(body.bottom - 2)};
    request.text = editable_text(box.text);
    request.font = box.font;
    request.text_color = box.text_color;
    request.background_color = box.background_color;
    return request;
}

bool edit_text_box(PageLayer& layer, ToolServices& services, const ObjectRef& ref) {
    const memo::MemoObject* object = layer.find_object(ref);
    const FrameDocument* document = layer.FindDocumentByUrl(ref.address);
    if (object == nullptr || object->TypeId() != memo::kTextBox || document == nullptr) return false;
    const auto& box = static_cast<const memo::TextBoxObject&>(*object);
    std::weak_ptr<const bool> alive = layer.liveness();
    PageLayer* page = &layer;
    // The page is captured as a raw pointer and used only after the weak liveness token is
    // checked.
    services.edit_text(text_edit_request(box, *document), [page, alive, ref](std::optional<std::string> text) {
        if (alive.expired()) return;
        memo::MemoObject* found = page->find_object(ref);
        if (text && found != nullptr && found->TypeId() == memo::kTextBox) {
            std::string stored = stored_text(*text);
            // No text, an unchanged text or a refused undo record leaves the box as it was.
            if (stored != static_cast<memo::TextBoxObject*>(found)->text && page->edits().NoteModification(ref)) {
                static_cast<memo::TextBoxObject*>(found)->text = std::move(stored);
                page->object_changed(ref);
            }
        }
        // Redrawn whenever the layer is still alive, also when no text was given.
        page->Redraw();
    });
    return true;
}

}  // namespace layer
