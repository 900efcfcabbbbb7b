#include "browser/ui/places/OpenLocationDialog.h"

#include "browser/address/AddressCompletion.h"
#include "foundation/util/ShiftJis.h"

namespace pelko {

OpenLocationDialog::OpenLocationDialog(const AddressHistory& history)
    : Gtk::Dialog(kTitle, true), suggestions_(*combo_.get_entry(), history) {
    for (const std::string& address : history.recent(kDropDownAddresses))
        combo_.append(tarn::to_utf8(address));
    Gtk::Box* area = get_content_area();
    area->set_border_width(10);
    combo_.set_size_request(400, -1);
    area->pack_start(combo_, Gtk::PACK_SHRINK);
    add_button("OK", Gtk::RESPONSE_OK);
    add_button("キャンセル", Gtk::RESPONSE_CANCEL);
    set_default_response(Gtk::RESPONSE_OK);
    suggestions_.signal_submit().connect([this](bool) { response(Gtk::RESPONSE_OK); });
    show_all_children();
}

}  // namespace pelko
