#include "layer/ui/ObjectPropertiesDialog.h"

#include "foundation/util/ShiftJis.h"
#include "layer/edit/ObjectProperties.h"

namespace layer {

namespace {

void add_field(Gtk::Grid& grid, int row, const char* label, const std::string& value) {
    auto* caption = Gtk::make_managed<Gtk::Label>(label);
    caption->set_halign(Gtk::ALIGN_START);
    auto* entry = Gtk::make_managed<Gtk::Entry>();
    entry->set_text(value);
    entry->set_editable(false);
    entry->set_hexpand(true);
    grid.attach(*caption, 0, row, 1, 1);
    grid.attach(*entry, 1, row, 1, 1);
}

}  // namespace

ObjectPropertiesDialog::ObjectPropertiesDialog(Gtk::Window* parent, const memo::MemoObject& object,
                                               const std::string& user_name)
    : Gtk::Dialog("プロパティ", true) {
    if (parent != nullptr) set_transient_for(*parent);
    set_resizable(false);
    auto* grid = Gtk::make_managed<Gtk::Grid>();
    grid->set_row_spacing(4);
    grid->set_column_spacing(6);
    grid->set_border_width(8);
    // The owner comes from a package file or a peer: bytes that do not decode show as U+FFFD.
    add_field(*grid, 0, "作成者:", tarn::to_utf8(object.owner()));
    add_field(*grid, 1, "オブジェクトタイプ:", object_properties::type_name(object.TypeId()));
    add_field(*grid, 2, "更新日時:", object_properties::date_text(object.time()));
    lock_.set_active(object.locked());
    lock_.set_sensitive(object_properties::may_change_lock(object, user_name));
    grid->attach(lock_, 0, 3, 2, 1);
    get_content_area()->pack_start(*grid, Gtk::PACK_EXPAND_WIDGET);
    add_button("OK", Gtk::RESPONSE_OK);
    add_button("キャンセル", Gtk::RESPONSE_CANCEL);
    set_default_response(Gtk::RESPONSE_OK);
    show_all_children();
    // The lock is the one thing to change here: it takes the keys (Space toggles, Enter is
    // OK) rather than the first read-only field.
    if (lock_.get_sensitive())
        lock_.grab_focus();
    else if (Gtk::Widget* ok = get_widget_for_response(Gtk::RESPONSE_OK))
        ok->grab_focus();
}

}  // namespace layer
