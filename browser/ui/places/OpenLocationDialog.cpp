/*
 * Builds the modal dialog for opening an address. Its combo box is preloaded with the most recent
 * history addresses, converted from Shift_JIS to UTF-8, and the suggestions are attached to the
 * combo's own entry. Submitting a suggestion ends the dialog with OK, just as the button does. The
 * browse button puts a chosen file's path into the same entry.
 */
#include "browser/ui/places/OpenLocationDialog.h"

#include "browser/address/AddressCompletion.h"
#include "foundation/util/ShiftJis.h"

namespace pelko {

// suggestions_ is bound to combo_'s entry. This works because combo_ is declared before
// suggestions_ and so is built first.
OpenLocationDialog::OpenLocationDialog(const AddressHistory& history)
    : Gtk::Dialog(kTitle, true), suggestions_(*combo_.get_entry(), history) {
    for (const std::string& address : history.recent(kDropDownAddresses))
        combo_.append(tarn::to_utf8(address));
    Gtk::Box* area = get_content_area();
    area->set_border_width(10);
    area->set_spacing(6);
    prompt_.set_xalign(0);
    prompt_.set_line_wrap(true);
    area->pack_start(prompt_, Gtk::PACK_SHRINK);
    combo_.set_size_request(400, -1);
    combo_.set_hexpand(true);
    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    row.pack_start(combo_, Gtk::PACK_EXPAND_WIDGET);
    row.pack_start(browse_, Gtk::PACK_SHRINK);
    area->pack_start(row, Gtk::PACK_SHRINK);
    browse_.signal_clicked().connect(sigc::mem_fun(*this, &OpenLocationDialog::browse));
    add_button("OK", Gtk::RESPONSE_OK);
    add_button("キャンセル", Gtk::RESPONSE_CANCEL);
    set_default_response(Gtk::RESPONSE_OK);
    // The bool passed by the submit signal is ignored, since any submit means OK.
    suggestions_.signal_submit().connect([this](bool) { response(Gtk::RESPONSE_OK); });
    show_all_children();
}

void OpenLocationDialog::browse() {
    Gtk::FileChooserDialog chooser(*this, "開くファイルの選択", Gtk::FILE_CHOOSER_ACTION_OPEN);
    chooser.add_button("キャンセル", Gtk::RESPONSE_CANCEL);
    chooser.add_button("開く", Gtk::RESPONSE_OK);
    chooser.set_default_response(Gtk::RESPONSE_OK);
    // A cancelled chooser leaves the typed text as it was.
    if (chooser.run() != Gtk::RESPONSE_OK) return;
    // A path the address box takes as it is typed: OpenPath makes it a file address.
    combo_.get_entry()->set_text(chooser.get_filename());
    combo_.get_entry()->grab_focus();
}

}  // namespace pelko
