#pragma once

#include <gtkmm.h>

#include <functional>
#include <optional>
#include <string>

#include "layer/edit/ToolServices.h"

namespace layer {

// The in-place editor of a text box: a Gtk::TextView laid over the page in the tab's
// overlay, in the box's font and colours, so input methods work through its GtkIMContext.
// Esc cancels it; a click beside it (reported by the layer's overlay) or `finish` confirms
// it; closing the tab confirms it too. `done` runs once per opening, as the editor closes,
// with the text (UTF-8, LF between lines) or nullopt.
//
// Owned by the tab's layer widget; `overlay` must outlive it. UI thread only.
class TextEditor {
public:
    explicit TextEditor(Gtk::Overlay& overlay);
    ~TextEditor();
    TextEditor(const TextEditor&) = delete;
    TextEditor& operator=(const TextEditor&) = delete;

    // Opens over `request.client_rect`; an editor already open is confirmed first.
    // `closed` runs when the editor closes, just before `done`.
    void open(const TextEditRequest& request, std::function<void(std::optional<std::string>)> done,
              std::function<void()> closed = nullptr);
    // Closes, confirming or cancelling what was typed.
    void finish(bool confirmed);
    bool is_open() const { return done_ != nullptr; }

    Gtk::TextView& view() { return view_; }

private:
    bool on_key_press(GdkEventKey* event);
    void style(const TextEditRequest& request);

    Gtk::Overlay& overlay_;
    Gtk::ScrolledWindow frame_;
    Gtk::TextView view_;
    Glib::RefPtr<Gtk::CssProvider> css_;
    std::function<void(std::optional<std::string>)> done_;
    std::function<void()> closed_;
    sigc::connection toplevel_keys_;
};

}  // namespace layer
