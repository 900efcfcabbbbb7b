#pragma once

#include <gtkmm.h>

#include <optional>
#include <string>
#include <vector>

#include "memo/ObjectId.h"
#include "share/view/MemoBarTree.h"

namespace pelko {

// What the memo bar asks of the application. UI thread only.
class MemoBarHost {
public:
    virtual ~MemoBarHost() = default;
    // The pages of the local view (cache, then memo folder files).
    virtual std::vector<share::MemoBarPage> memo_bar_local_pages() = 0;
    // Opens the search dialog and runs the search away from this thread; `done` runs on the
    // main loop with what to show (the pages found, or a failure that keeps the tree), unless
    // the dialog was cancelled. A memo text search may call it twice: the local pages while
    // the server is still asked, then everything.
    virtual void memo_bar_search(std::function<void(share::MemoBarSearch)> done) = 0;
    // Opens a page (Shift_JIS) in the active tab (a new one when there is none) / a new tab;
    // with `memo`, scrolls the page to that memo once it shows.
    virtual void memo_bar_open(const std::string& address, bool new_tab, std::optional<memo::ObjectId> memo) = 0;
    // Deletes the cached memo of a page; false when the cache holds none.
    virtual bool memo_bar_delete_page(const std::string& address) = 0;
    // Deletes the cached memos dated on that date text.
    virtual void memo_bar_delete_date(const std::string& date_text) = 0;
};

// The memo panel of the explorer bar: "メモ" with the buttons "検索" and "ローカル" over a
// tree of dates and their pages (the local view, or the search results). A memo text
// search's page shows the tab title or the address, and under it the lines that matched,
// the matching part marked. A single click opens the page in the active tab after half the
// double-click time, a double click opens it in a new tab instead (a line, or a page of a
// memo text search, also scrolls to the memo), and the right button offers "移動", "開く"
// and "削除".
// A line under the buttons says when a search failed. Under the tree, "位置を見失ったメモ"
// lists the memos of the shown page whose words were not found again (they stay drawn
// where they were stored, with a badge); the list hides while there are none.
// `host` must outlive the bar. UI thread only.
class MemoBar : public Gtk::Box {
public:
    explicit MemoBar(MemoBarHost& host);

    // Rebuilds the tree from the local memos.
    void show_local();
    // Rebuilds the tree from pages (the server's results show white pictures).
    void show_pages(const std::vector<share::MemoBarPage>& pages);
    // A search's outcome: new pages rebuild the tree, a failure keeps it; either sets the note.
    void show_search(const share::MemoBarSearch& search);
    // The lost memos of the shown page, one line each (UTF-8); none hides the list.
    void show_lost(const std::vector<std::string>& lines);
    std::vector<std::string> lost() const { return lost_lines_; }
    // The status line's text (UTF-8); empty while hidden.
    std::string note() const { return note_.get_text().raw(); }
    // The tree's nodes (tests and screenshots): date texts and, under each, the addresses.
    std::vector<std::pair<std::string, std::vector<std::string>>> nodes() const;
    // The rows under the page of `address` (the lines of a memo text search), as markup.
    std::vector<std::string> lines(const std::string& address) const;
    // Where that row under the page of `address` is in the tree (tests that click it).
    std::optional<Gtk::TreeModel::Path> line_path(const std::string& address, std::size_t line) const;
    // For tests that click them.
    Gtk::Button& search_button() { return search_; }
    Gtk::TreeView& tree() { return tree_; }

protected:
    void on_map() override;

private:
    class Columns : public Gtk::TreeModelColumnRecord {
    public:
        Columns() {
            add(picture);
            add(has_picture);
            add(text);
            add(markup);
            add(address);
            add(is_page);
            add(memo);
        }
        Gtk::TreeModelColumn<Glib::RefPtr<Gdk::Pixbuf>> picture;
        Gtk::TreeModelColumn<bool> has_picture;
        Gtk::TreeModelColumn<Glib::ustring> text;    // dates and pages: what is shown
        Gtk::TreeModelColumn<Glib::ustring> markup;  // shown
        Gtk::TreeModelColumn<std::string> address;   // Shift_JIS; pages and their lines
        Gtk::TreeModelColumn<bool> is_page;
        Gtk::TreeModelColumn<int> memo;  // index into memos_ of the memo to scroll to; -1 none
    };

    void set_note(const std::string& text);
    // The tree of the pages; their own thumbnails or white pictures.
    void fill(const std::vector<share::MemoBarPage>& pages, bool thumbnails, bool ranked = false);
    int add_memo(const memo::ObjectId& id);
    bool on_press(GdkEventButton* event);
    void open_selected(bool new_tab);
    void delete_selected();
    std::optional<Gtk::TreeIter> selected() const;

    MemoBarHost& host_;
    Columns columns_;
    Glib::RefPtr<Gtk::TreeStore> store_;
    Gtk::Box header_;
    Gtk::Label title_;
    Gtk::Button search_;
    Gtk::Button local_;
    Gtk::Label note_;
    Gtk::ScrolledWindow scroller_;
    Gtk::TreeView tree_;
    Gtk::Label lost_title_;
    Gtk::ListBox lost_list_;
    std::vector<std::string> lost_lines_;
    Gtk::Menu menu_;
    Gtk::MenuItem move_item_;
    Gtk::MenuItem open_item_;
    Gtk::MenuItem delete_item_;
    Glib::RefPtr<Gdk::Pixbuf> date_picture_;
    std::vector<memo::ObjectId> memos_;
    // Counts the searches and local views asked for: an outcome of an older one is not shown.
    unsigned shown_search_ = 0;
    int click_mode_ = 0;
    sigc::connection click_timer_;
};

}  // namespace pelko
