/*
 * Text mode on top of BoxTool: a marked box takes the options' template and is handed to the
 * in-place editor, and confirmed text becomes a new text box added with undo. While the editor is
 * open, editing_ and editing_address_ keep the marked box painted on its own document. A small
 * click on an editable text box opens that box's editor instead. The editor answers later, so its
 * callback checks alive_ and looks the layer and package up again by address.
 */
#include "layer/edit/TextTool.h"

#include <cstdlib>

#include "foundation/util/ShiftJis.h"
#include "layer/edit/LockRule.h"
#include "layer/edit/MemoText.h"
#include "layer/edit/PageLayer.h"
#include "layer/edit/TextEditing.h"

namespace layer {

// Font defaults of every new box; the face name passes through tarn::to_sjis before set_face.
TextOptions::TextOptions() {
    // 12 points; the face falls back through fontconfig where it is missing.
    font.height = -16;
    font.weight = 400;
    font.char_set = 128;
    font.set_face(tarn::to_sjis("Noto Sans CJK JP"));
}

// Feedback and the new box are both built from the template; clearing the text keeps a new box
// from starting with an earlier box's text.
void TextTool::apply_options() {
    template_.font = options.font;
    template_.text_color = options.text_color;
    template_.background_color = options.background_color;
    template_.opacity = options.opacity;
    template_.shape = options.shape;
    template_.text.clear();
}

void TextTool::DrawFeedback(cairo_t* cr, const FrameDocument& document, const memo::Rect& clip) {
    BoxTool::DrawFeedback(cr, document, clip);
    // The box stays under the editor while the text is typed.
    if (editing_ && is_document_of(document, editing_address_))
        feedback_.paint(cr, clip, document.PageOrigin(), template_);
}

void TextTool::Deactivate() {
    BoxTool::Deactivate();
    // Leaving the mode confirms what was typed.
    if (editing_) services_.finish_text_edit();
}

bool TextTool::OnLButtonDblClk(std::uint32_t, std::int32_t, std::int32_t) {
    // The press began a drag that is a click on a box instead.
    if (dragging_) {
        dragging_ = false;
        address_.clear();
    }
    return false;
}

void TextTool::release_without_drag(std::int32_t x, std::int32_t y) {
    PageLayer* page = layer();
    // Counts as a click only within 3 pixels of the press on both axes: a press at (100, 100)
    // released at (103, 97) qualifies, one released at (104, 100) does not.
    if (page == nullptr || std::abs(x - press_.x) > 3 || std::abs(y - press_.y) > 3) return;
    const std::optional<ObjectRef> hit = page->HitObject({x, y});
    const memo::MemoObject* object = hit ? page->find_object(*hit) : nullptr;
    if (object == nullptr || object->TypeId() != memo::kTextBox || !may_edit(*object, page->user_name())) return;
    services_.switch_mode(EditMode::Select);
    page->Select(*hit);
    page->Redraw();
    edit_text_box(*page, services_, *hit);
}

void TextTool::finish(const std::string& address) {
    PageLayer* page = layer();
    const FrameDocument* document = page != nullptr ? page->FindDocumentByUrl(address) : nullptr;
    if (document == nullptr) return;
    editing_ = true;
    editing_address_ = address;
    std::weak_ptr<bool> alive = alive_;
    // done runs after this call returns, so the callback checks alive first and finds the layer
    // and package again by address instead of keeping pointers.
    services_.edit_text(text_edit_request(template_, *document), [this, alive, address](std::optional<std::string> text) {
        if (alive.expired()) return;
        editing_ = false;
        editing_address_.clear();
        PageLayer* shown = layer();
        if (shown == nullptr) return;
        // A cancelled edit (nullopt) creates nothing; RedrawFeedback below still runs, so the
        // marked box leaves the overlay.
        memo::MemoPackage* package = text ? package_at(address) : nullptr;
        if (package != nullptr) {
            auto box = std::make_unique<memo::TextBoxObject>(template_);
            box->set_id(memo::ObjectId());
            box->set_package(nullptr);
            box->text = stored_text(*text);
            // A clone lingers before the box is moved into the package, so the new box stays on
            // the overlay until the page tiles paint it.
            linger(*box, address);
            shown->edits().AddObjectWithUndo(*package, std::move(box));
            // A confirmation that came from leaving the mode keeps the mode left to.
            if (active()) services_.switch_mode(EditMode::Select);
        }
        shown->RedrawFeedback();
    });
}

}  // namespace layer
