#pragma once

#include <gtkmm.h>

#include <functional>

#include "browser/ui/commands/PrivacyClearer.h"

namespace pelko {

// "個人情報の削除": four check boxes, OK and キャンセル. After OK, `clear_and_wait` clears
// what is checked with the wait cursor shown and returns only when the clearing has
// finished (the engine clears asynchronously); meanwhile the dialog stays open and cannot
// be used or closed. UI thread only.
class PrivacyClearDialog : public Gtk::Dialog {
public:
    using Clear = std::function<void(const PrivacyChoices&, std::function<void()> done)>;

    explicit PrivacyClearDialog(Gtk::Window* parent);

    PrivacyChoices choices() const;
    // Runs `clear` with the checked choices and waits for its `done`.
    void clear_and_wait(const Clear& clear);
    bool clearing() const { return clearing_; }

protected:
    bool on_delete_event(GdkEventAny* event) override;

private:
    Gtk::Frame group_{"消去する個人情報"};
    Gtk::Box boxes_{Gtk::ORIENTATION_VERTICAL};
    Gtk::CheckButton cookies_{"クッキー"};
    Gtk::CheckButton history_{"履歴"};
    Gtk::CheckButton temporary_{"一時ファイル"};
    Gtk::CheckButton closed_{"最近閉じた履歴"};
    bool clearing_ = false;
};

}  // namespace pelko
