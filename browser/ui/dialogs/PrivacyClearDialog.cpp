/*
 * Builds the private-data clearing dialog. After OK, it runs the caller's clear function and
 * blocks in a nested main loop until clear reports done. During the wait the dialog is
 * insensitive, it and its parent show the wait cursor, and closing is refused.
 */
#include "browser/ui/dialogs/PrivacyClearDialog.h"

#include <memory>

namespace pelko {

PrivacyClearDialog::PrivacyClearDialog(Gtk::Window* parent) : Gtk::Dialog("個人情報の削除", true) {
    if (parent != nullptr) set_transient_for(*parent);
    set_resizable(false);
    for (Gtk::CheckButton* box : {&cookies_, &history_, &temporary_, &closed_})
        boxes_.pack_start(*box, Gtk::PACK_SHRINK);
    boxes_.set_border_width(8);
    group_.add(boxes_);
    group_.set_border_width(8);
    get_content_area()->pack_start(group_, Gtk::PACK_EXPAND_WIDGET);
    add_button("OK", Gtk::RESPONSE_OK);
    add_button("キャンセル", Gtk::RESPONSE_CANCEL);
    set_default_response(Gtk::RESPONSE_OK);
    show_all_children();
}

PrivacyChoices PrivacyClearDialog::choices() const {
    return {cookies_.get_active(), history_.get_active(), temporary_.get_active(), closed_.get_active()};
}

void PrivacyClearDialog::clear_and_wait(const Clear& clear) {
    clearing_ = true;
    set_sensitive(false);
    Gtk::Window* parent = get_transient_for();
    auto wait = Gdk::Cursor::create(get_display(), "wait");
    for (Gtk::Window* window : {static_cast<Gtk::Window*>(this), parent})
        if (window != nullptr && window->get_window()) window->get_window()->set_cursor(wait);

    // The nested loop keeps events flowing while this call blocks. `finished` covers a clear that
    // calls done before returning: run() is then skipped, so the call never waits on a loop that
    // nothing would quit.
    auto loop = Glib::MainLoop::create();
    auto finished = std::make_shared<bool>(false);
    clear(choices(), [loop, finished] {
        *finished = true;
        loop->quit();
    });
    if (!*finished) loop->run();

    for (Gtk::Window* window : {static_cast<Gtk::Window*>(this), parent})
        if (window != nullptr && window->get_window()) window->get_window()->set_cursor();
    set_sensitive(true);
    clearing_ = false;
}

bool PrivacyClearDialog::on_delete_event(GdkEventAny* event) {
    // Swallows the close while clearing, so the dialog stays alive while the nested loop still
    // refers to it.
    if (clearing_) return true;
    return Gtk::Dialog::on_delete_event(event);
}

}  // namespace pelko
