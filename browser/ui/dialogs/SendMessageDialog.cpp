/*
 * Builds the instant message form: an editable combo box of recipients above a scrolling text
 * area, with 送信 and キャンセル buttons. Names and text arrive as Shift_JIS, are shown as UTF-8, and are
 * converted back to Shift_JIS when read.
 */
#include "browser/ui/dialogs/SendMessageDialog.h"

#include "foundation/util/ShiftJis.h"

namespace pelko {

SendMessageDialog::SendMessageDialog(Gtk::Window* parent, const std::vector<std::string>& users,
                                     const std::string& recipient)
    : Gtk::Dialog("インスタントメッセージの送信", true) {
    if (parent != nullptr) set_transient_for(*parent);
    set_default_size(320, 220);
    auto* grid = Gtk::make_managed<Gtk::Grid>();
    grid->set_row_spacing(4);
    grid->set_column_spacing(6);
    grid->set_border_width(6);
    for (const std::string& user : users) recipient_.append(tarn::to_utf8(user));
    // The combo box is editable, so the preset recipient goes into its entry and need not be one
    // of the listed users.
    recipient_.get_entry()->set_text(tarn::to_utf8(recipient));
    recipient_.set_hexpand(true);
    text_.set_wrap_mode(Gtk::WRAP_WORD_CHAR);
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    scroller->set_hexpand(true);
    scroller->set_vexpand(true);
    scroller->add(text_);
    grid->attach(*Gtk::make_managed<Gtk::Label>("宛先"), 0, 0, 1, 1);
    grid->attach(recipient_, 1, 0, 1, 1);
    grid->attach(*Gtk::make_managed<Gtk::Label>("内容"), 0, 1, 1, 1);
    grid->attach(*scroller, 1, 1, 1, 1);
    get_content_area()->pack_start(*grid, Gtk::PACK_EXPAND_WIDGET);
    add_button("送信", Gtk::RESPONSE_OK);
    add_button("キャンセル", Gtk::RESPONSE_CANCEL);
    show_all_children();
}

std::string SendMessageDialog::recipient() const {
    // Reads the entry's text, so a typed name that is not in the list is returned too.
    return tarn::to_sjis_with_references(recipient_.get_entry_text().raw());
}

std::string SendMessageDialog::text() const {
    return tarn::to_sjis_with_references(text_.get_buffer()->get_text().raw());
}

}  // namespace pelko
