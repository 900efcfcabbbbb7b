#pragma once

#include <gtkmm.h>

#include <string>

#include "memo/MemoObject.h"

namespace layer {

// "プロパティ" of a memo object: its author, type and update date (read only) and the lock,
// which only the author may change. The values are copied when the dialog is made, so the
// object may go while the dialog is open; the caller looks it up again to apply `locked()`
// on OK. `user_name` is the configured one (Shift_JIS). UI thread only.
class ObjectPropertiesDialog : public Gtk::Dialog {
public:
    ObjectPropertiesDialog(Gtk::Window* parent, const memo::MemoObject& object, const std::string& user_name);

    // The lock as checked.
    bool locked() const { return lock_.get_active(); }

private:
    Gtk::CheckButton lock_{"作成者以外は内容を編集できないようにする"};
};

}  // namespace layer
