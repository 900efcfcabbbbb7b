/*
 * Shows received instant messages one at a time through a MessagePager. Each button either moves
 * the pager or acts on its shown message, and show_current then redraws the sender, the text and
 * the button states from the pager. deliver replaces the whole list and places the window at the
 * owner's bottom-right corner. Closing only hides the window, so the window and its pager remain
 * for the next delivery.
 */
#include "browser/ui/dialogs/ReceivedMessageWindow.h"

#include "foundation/util/ShiftJis.h"

namespace pelko {

ReceivedMessageWindow::ReceivedMessageWindow(std::function<void(const std::string&)> reply)
    : reply_(std::move(reply)),
      layout_(Gtk::ORIENTATION_VERTICAL, 4),
      from_("From"),
      buttons_(Gtk::ORIENTATION_HORIZONTAL, 4),
      newer_("<<"),
      older_(">>"),
      reply_button_("返信"),
      close_("閉じる") {
    set_title("インスタントメッセージ");
    set_default_size(320, 200);
    set_border_width(6);
    from_.set_xalign(0.0f);
    text_.set_editable(false);
    text_.set_cursor_visible(false);
    text_.set_wrap_mode(Gtk::WRAP_WORD_CHAR);
    scroller_.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    scroller_.add(text_);
    layout_.pack_start(from_, Gtk::PACK_SHRINK);
    layout_.pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);
    for (Gtk::Button* button : {&newer_, &older_, &reply_button_}) buttons_.pack_start(*button, Gtk::PACK_SHRINK);
    buttons_.pack_end(close_, Gtk::PACK_SHRINK);
    layout_.pack_start(buttons_, Gtk::PACK_SHRINK);
    add(layout_);
    newer_.signal_clicked().connect([this] {
        pager_.newer();
        show_current();
    });
    older_.signal_clicked().connect([this] {
        pager_.older();
        show_current();
    });
    reply_button_.signal_clicked().connect([this] {
        if (!pager_.empty() && reply_) reply_(pager_.shown().sender);
    });
    close_.signal_clicked().connect([this] { hide(); });
    // Returning true stops the default destroy, so the window's close box hides it just as 閉じる
    // does.
    signal_delete_event().connect([this](GdkEventAny*) {
        hide();
        return true;
    });
    show_all_children();
    show_current();
}

void ReceivedMessageWindow::show_current() {
    // With no messages, the sender goes back to the placeholder and the text is cleared.
    if (pager_.empty()) {
        from_.set_text("From");
        text_.get_buffer()->set_text("");
    } else {
        from_.set_text(tarn::to_utf8(pager_.shown().sender));
        text_.get_buffer()->set_text(tarn::to_utf8(pager_.shown().text));
    }
    newer_.set_sensitive(pager_.can_go_newer());
    older_.set_sensitive(pager_.can_go_older());
}

void ReceivedMessageWindow::deliver(std::vector<share::InstantMessage> messages, Gtk::Window* owner) {
    pager_.replace(std::move(messages));
    show_current();
    if (owner != nullptr) {
        set_transient_for(*owner);
        int x = 0, y = 0, width = 0, height = 0;
        owner->get_position(x, y);
        owner->get_size(width, height);
        int own_width = 0, own_height = 0;
        get_size(own_width, own_height);
        // Lines up this window's bottom-right corner with the owner's; std::max keeps it at the
        // owner's left or top edge when this window is larger. Example: owner at 100,50 sized
        // 800×600 and a 320×200 window gives 580,450.
        move(x + std::max(0, width - own_width), y + std::max(0, height - own_height));
    }
    show();
}

}  // namespace pelko
