/*
 * Builds the settings dialog once, then reuses it. `open` fills the entries from `form_` while the
 * dialog is hidden. OK reaches `accept`, which passes the four entry texts to SettingsForm::accept
 * and then either hides the dialog or calls `tell`. The message box and the folder chooser are
 * each replaced on every use. They are shown with show() and answered through signal_response,
 * never run(), so no nested main loop starts.
 */
#include "server/ui/SettingsDialog.h"

#include <algorithm>

namespace server {

SettingsDialog::SettingsDialog(SettingsForm& form) : Gtk::Dialog(kTitle), form_(form) {
    set_resizable(false);
    set_position(Gtk::WIN_POS_CENTER);
    set_border_width(6);

    grid_.set_row_spacing(8);
    grid_.set_column_spacing(12);
    grid_.set_border_width(6);
    // `store_` is aligned with the labels because it shows a value rather than naming a field.
    for (Gtk::Label* label :
         {&port_label_, &folder_label_, &cache_time_label_, &keep_msg_label_, &store_label_, &store_})
        label->set_halign(Gtk::ALIGN_START);
    // Selectable, so the user can copy the store shown.
    store_.set_selectable(true);
    store_.set_tooltip_text("--store または vantord.xml の store で指定します。次回の起動から使われます。");
    // INPUT_PURPOSE_DIGITS only hints to input methods and filters nothing, so `form_` still
    // checks every value. activates_default makes Enter press OK, the default response set below.
    for (Gtk::Entry* entry : {&port_, &cache_time_, &keep_msg_}) {
        entry->set_input_purpose(Gtk::INPUT_PURPOSE_DIGITS);
        entry->set_activates_default(true);
        entry->set_halign(Gtk::ALIGN_START);
    }
    // No length limits: a value from the file that is too long must show whole, not cut
    // into one that passes the checks.
    port_.set_width_chars(7);
    port_.set_tooltip_text("新しいポート番号は次回の起動から使われます。");
    cache_time_.set_width_chars(4);
    keep_msg_.set_width_chars(4);
    folder_.set_width_chars(40);
    folder_.set_hexpand(true);
    folder_.set_activates_default(true);
    browse_.signal_clicked().connect(sigc::mem_fun(*this, &SettingsDialog::browse));

    cache_time_box_.pack_start(cache_time_, Gtk::PACK_SHRINK);
    cache_time_box_.pack_start(minutes_, Gtk::PACK_SHRINK);
    keep_msg_box_.pack_start(keep_msg_, Gtk::PACK_SHRINK);
    keep_msg_box_.pack_start(days_, Gtk::PACK_SHRINK);

    // Rows 0 to 4 hold the port, the folder with 参照, the cache time with 分, the message time with
    // 日, and the store. The store spans columns 1 and 2.
    grid_.attach(port_label_, 0, 0);
    grid_.attach(port_, 1, 0);
    grid_.attach(folder_label_, 0, 1);
    grid_.attach(folder_, 1, 1);
    grid_.attach(browse_, 2, 1);
    grid_.attach(cache_time_label_, 0, 2);
    grid_.attach(cache_time_box_, 1, 2);
    grid_.attach(keep_msg_label_, 0, 3);
    grid_.attach(keep_msg_box_, 1, 3);
    grid_.attach(store_label_, 0, 4);
    grid_.attach(store_, 1, 4, 2, 1);
    get_content_area()->pack_start(grid_, Gtk::PACK_EXPAND_WIDGET);

    // The button area owns these buttons; the pointers are kept for the test accessors.
    cancel_ = add_button("キャンセル", Gtk::RESPONSE_CANCEL);
    ok_ = add_button("OK", Gtk::RESPONSE_OK);
    set_default_response(Gtk::RESPONSE_OK);
    show_all_children();
}

SettingsDialog::~SettingsDialog() = default;

// Refilling only while hidden keeps what the user is typing when settings are chosen again from
// the tray; present() raises the dialog either way.
void SettingsDialog::open() {
    if (!get_visible()) {
        SettingsFields current = form_.current();
        port_.set_text(current.port);
        folder_.set_text(current.cache_path);
        cache_time_.set_text(current.cache_time);
        keep_msg_.set_text(current.keep_msg);
        store_.set_text(form_.store_shown());
        port_.grab_focus();
    }
    present();
}

// For a value outside the four enumerators this falls back to the port entry.
Gtk::Entry& SettingsDialog::entry(SettingsField field) {
    switch (field) {
    case SettingsField::Port: return port_;
    case SettingsField::CachePath: return folder_;
    case SettingsField::CacheTime: return cache_time_;
    case SettingsField::KeepMsg: return keep_msg_;
    }
    return port_;
}

// The braces follow SettingsFields' member order: port, cache path, cache time, message time.
SettingsFields SettingsDialog::fields() const {
    return {port_.get_text(), folder_.get_text(), cache_time_.get_text(), keep_msg_.get_text()};
}

// OK does not hide the dialog by itself: `accept` decides whether it closes.
void SettingsDialog::on_response(int response_id) {
    if (response_id == Gtk::RESPONSE_OK) {
        accept();
        return;
    }
    // Cancel, Escape or the window's close button: nothing changes.
    if (chooser_) chooser_->hide();
    hide();
}

// For Invalid, `problem` is dereferenced and must be set. For SaveFailed the box closes the dialog
// after it is answered, and its focus field is never used.
void SettingsDialog::accept() {
    SettingsForm::Result result = form_.accept(fields());
    switch (result.outcome) {
    case SettingsForm::Outcome::Saved: hide(); break;
    case SettingsForm::Outcome::Invalid:
        tell(Gtk::MESSAGE_WARNING, result.message, result.problem->field, false);
        break;
    case SettingsForm::Outcome::SaveFailed:
        tell(Gtk::MESSAGE_ERROR, result.message, SettingsField::Port, true);
        break;
    }
}

// Replacing `message_` destroys any earlier box. Modal blocks input to the dialog but does not
// wait. The callback captures `this`, which owns the box.
void SettingsDialog::tell(Gtk::MessageType type, const std::string& text, SettingsField focus, bool close_after) {
    message_ = std::make_unique<Gtk::MessageDialog>(*this, text, false, type, Gtk::BUTTONS_OK, true);
    message_->set_title(kTitle);
    message_->signal_response().connect([this, focus, close_after](int) {
        message_->hide();
        if (close_after) {
            hide();
            return;
        }
        Gtk::Entry& bad = entry(focus);
        bad.grab_focus();  // selects the whole text, ready to be typed over
    });
    message_->show();
}

// A new chooser is made on each click. It starts in the entry's folder only when that text names
// an existing directory; otherwise GTK picks the folder.
void SettingsDialog::browse() {
    chooser_ = std::make_unique<Gtk::FileChooserDialog>(*this, kFolderChooserTitle,
                                                        Gtk::FILE_CHOOSER_ACTION_SELECT_FOLDER);
    chooser_->set_modal(true);
    chooser_->set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
    chooser_->set_local_only(true);
    chooser_->add_button("キャンセル", Gtk::RESPONSE_CANCEL);
    chooser_->add_button("選択", Gtk::RESPONSE_ACCEPT);
    chooser_->set_default_response(Gtk::RESPONSE_ACCEPT);
    std::string current = folder_.get_text();
    if (!current.empty() && Glib::file_test(current, Glib::FILE_TEST_IS_DIR)) chooser_->set_current_folder(current);
    chooser_->signal_response().connect([this](int response) {
        if (response == Gtk::RESPONSE_ACCEPT) {
            // An empty filename leaves the entry unchanged.
            std::string picked = chooser_->get_filename();
            if (!picked.empty()) folder_.set_text(picked);
        }
        chooser_->hide();
    });
    chooser_->show();
    // The chooser sizes itself for a large screen when it maps; keep it over the dialog.
    constexpr int kWidth = 640, kHeight = 440;
    chooser_->resize(kWidth, kHeight);
    int x = 0, y = 0, width = 0, height = 0;
    get_position(x, y);
    get_size(width, height);
    // Centres the chooser on the dialog. For a dialog at x 100, width 500: 100 + (500 - 640) / 2 =
    // 30. std::max keeps the left and top edges at 0 or more.
    chooser_->move(std::max(0, x + (width - kWidth) / 2), std::max(0, y + (height - kHeight) / 2));
}

}  // namespace server
