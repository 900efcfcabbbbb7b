#pragma once

#include <gtkmm.h>

#include <optional>

#include "share/view/SearchForm.h"

namespace pelko {

// "サーバ内のメモを検索": the search mode and its fields; "メモの文字" searches the words
// written in memos (with "作者名も", author names too), locally and on the server. `run_form`
// answers the form on
// "検索" once every field is in its range (a bad value shows which and keeps the dialog
// open), nullopt on "キャンセル". UI thread only.
class MemoSearchDialog : public Gtk::Dialog {
public:
    MemoSearchDialog(Gtk::Window* parent, const share::SearchForm& form);

    std::optional<share::SearchForm> run_form(const std::function<int(Gtk::Dialog&)>& run);

private:
    share::SearchForm read() const;

    Gtk::RadioButton today_;
    Gtk::RadioButton week_;
    Gtk::RadioButton date_;
    Gtk::RadioButton text_;
    Gtk::RadioButton memo_text_;
    Gtk::SpinButton year_;
    Gtk::SpinButton month_;
    Gtk::SpinButton day_;
    Gtk::SpinButton days_;
    Gtk::Entry address_;
    Gtk::Entry words_;
    Gtk::CheckButton authors_;
};

}  // namespace pelko
