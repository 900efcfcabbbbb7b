#pragma once

#include <gtkmm.h>

#include <memory>

#include "server/app/SettingsForm.h"

namespace server {

// "Vantord設定": the four settings, "参照" for the folder, where the memos are kept (shown
// only, a database's URI with its password masked), OK and キャンセル. Opens showing the
// settings in use; OK hands the fields to the form, which checks and stores them. A bad
// value is explained in a message box and the dialog stays open on that field. The dialog
// hides itself when it is done; it never runs a nested main loop, so SIGTERM and "終了"
// end the program while it is open. GTK thread only; `form` must outlive the dialog.
class SettingsDialog : public Gtk::Dialog {
public:
    static constexpr const char* kTitle = "Vantord設定";
    static constexpr const char* kFolderChooserTitle = "Pelkoのメモを保存するフォルダを選択してください。";

    explicit SettingsDialog(SettingsForm& form);
    ~SettingsDialog() override;

    // Fills the fields from the settings in use and shows the dialog (or raises it).
    void open();

    // For tests: the widgets a user works with, and the windows the dialog opens.
    Gtk::Entry& entry(SettingsField field);
    Gtk::Button& ok_button() { return *ok_; }
    Gtk::Button& cancel_button() { return *cancel_; }
    Gtk::Button& browse_button() { return browse_; }
    Gtk::Label& store_label() { return store_; }
    Gtk::MessageDialog* message() { return message_.get(); }
    Gtk::FileChooserDialog* folder_chooser() { return chooser_.get(); }

protected:
    void on_response(int response_id) override;

private:
    void accept();
    void browse();
    void tell(Gtk::MessageType type, const std::string& text, SettingsField focus, bool close_after);
    SettingsFields fields() const;

    SettingsForm& form_;
    Gtk::Grid grid_;
    Gtk::Label port_label_{"ポート番号"};
    Gtk::Label folder_label_{"データ保存用フォルダ"};
    Gtk::Label cache_time_label_{"キャッシュを保持する時間"};
    Gtk::Label keep_msg_label_{"メッセージを保存する期間"};
    Gtk::Label minutes_{"分"};
    Gtk::Label days_{"日"};
    Gtk::Label store_label_{"保存先"};
    Gtk::Label store_;
    Gtk::Entry port_;
    Gtk::Entry folder_;
    Gtk::Entry cache_time_;
    Gtk::Entry keep_msg_;
    Gtk::Button browse_{"参照"};
    Gtk::Box cache_time_box_{Gtk::ORIENTATION_HORIZONTAL, 6};
    Gtk::Box keep_msg_box_{Gtk::ORIENTATION_HORIZONTAL, 6};
    Gtk::Button* ok_ = nullptr;      // owned by the dialog's button area
    Gtk::Button* cancel_ = nullptr;
    std::unique_ptr<Gtk::MessageDialog> message_;
    std::unique_ptr<Gtk::FileChooserDialog> chooser_;
};

}  // namespace server
