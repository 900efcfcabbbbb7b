#include "layer/ui/TextEditor.h"

#include <algorithm>
#include <cstdio>

#include "foundation/stream/DebugLog.h"
#include "layer/render/TextLayout.h"

namespace layer {

namespace {

std::string css_color(memo::Color color) {
    char text[32];
    std::snprintf(text, sizeof text, "rgb(%u,%u,%u)", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    return text;
}

// The pango font as CSS: family list, pixel size, weight and style.
std::string css_font(const memo::LogFont& font) {
    FontDescriptionPtr description = font_description(font);
    std::string families;
    std::string list = pango_font_description_get_family(description.get());
    for (std::size_t start = 0; start <= list.size();) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        std::string family = list.substr(start, comma - start);
        family.erase(std::remove_if(family.begin(), family.end(), [](char c) { return c == '"' || c == '\\'; }),
                     family.end());
        if (!family.empty()) families += (families.empty() ? "\"" : ", \"") + family + "\"";
        start = comma + 1;
    }
    const int pixels = pango_font_description_get_size(description.get()) / PANGO_SCALE;
    return "font-family: " + families + "; font-size: " + std::to_string(std::max(pixels, 1)) +
           "px; font-weight: " + std::to_string(static_cast<int>(pango_font_description_get_weight(description.get()))) +
           "; font-style: " + (font.italic ? "italic" : "normal") + ";";
}

}  // namespace

TextEditor::TextEditor(Gtk::Overlay& overlay) : overlay_(overlay), css_(Gtk::CssProvider::create()) {
    view_.set_wrap_mode(Gtk::WRAP_NONE);
    view_.set_accepts_tab(true);
    view_.get_style_context()->add_provider(css_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    view_.signal_key_press_event().connect(sigc::mem_fun(*this, &TextEditor::on_key_press), false);
    frame_.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    frame_.set_shadow_type(Gtk::SHADOW_NONE);
    frame_.add(view_);
    frame_.set_halign(Gtk::ALIGN_START);
    frame_.set_valign(Gtk::ALIGN_START);
    frame_.set_no_show_all(true);
    view_.show();
}

TextEditor::~TextEditor() {
    // A tab that goes keeps what was typed.
    if (is_open()) finish(true);
    if (frame_.get_parent() != nullptr) static_cast<Gtk::Container&>(overlay_).remove(frame_);
}

void TextEditor::style(const TextEditRequest& request) {
    // The backdrop state too: without the window's focus the theme would grey the text.
    const std::string css = "textview, textview text, textview:backdrop, textview text:backdrop { " +
                            css_font(request.font) + " color: " + css_color(request.text_color) +
                            "; background-color: " + css_color(request.background_color) + "; }";
    try {
        css_->load_from_data(css);
    } catch (const Glib::Error& error) {
        tarn::dlog() << "Text editor style: " << error.what() << "\n";
    }
}

void TextEditor::open(const TextEditRequest& request, std::function<void(std::optional<std::string>)> done,
                      std::function<void()> closed) {
    if (is_open()) finish(true);
    // Laid over the page the first time, so that it lies above the layer's own overlay.
    if (frame_.get_parent() == nullptr) overlay_.add_overlay(frame_);
    style(request);
    view_.get_buffer()->set_text(request.text);
    const memo::Rect& r = request.client_rect;
    frame_.set_margin_start(std::max(r.left, 0));
    frame_.set_margin_top(std::max(r.top, 0));
    frame_.set_size_request(std::max(r.right - r.left, 16), std::max(r.bottom - r.top, 16));
    done_ = std::move(done);
    closed_ = std::move(closed);
    frame_.show();
    view_.grab_focus();
    // Esc belongs to the editor while it is open, before the window's accelerators (Esc
    // otherwise returns to browsing, which would confirm the text instead).
    if (auto* toplevel = dynamic_cast<Gtk::Window*>(overlay_.get_toplevel()))
        toplevel_keys_ = toplevel->signal_key_press_event().connect(
            [this](GdkEventKey* event) {
                if (event->keyval != GDK_KEY_Escape || !view_.has_focus()) return false;
                finish(false);
                return true;
            },
            false);
}

bool TextEditor::on_key_press(GdkEventKey* event) {
    if (event->keyval == GDK_KEY_Escape) {
        finish(false);
        return true;
    }
    return false;
}

void TextEditor::finish(bool confirmed) {
    if (!is_open()) return;
    std::optional<std::string> text;
    if (confirmed) text = view_.get_buffer()->get_text(true).raw();
    auto done = std::move(done_);
    done_ = nullptr;
    toplevel_keys_.disconnect();
    frame_.hide();
    if (auto closed = std::move(closed_)) closed();
    closed_ = nullptr;
    // At once: a program that closes saves its memos right after ending the editing.
    try {
        done(std::move(text));
    } catch (const std::exception& error) {
        tarn::dlog() << "Text editor: " << error.what() << "\n";
    }
}

}  // namespace layer
