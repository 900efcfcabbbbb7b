#pragma once

#include <gtkmm.h>

#include <functional>

#include "share/view/MessagePager.h"

namespace pelko {

// The window of received instant messages: the sender over the text, "<<" to the newer
// message, ">>" to the older one, "返信" and "閉じる" (which hides it). It lives from start
// to exit, hidden until the first delivery. UI thread only.
class ReceivedMessageWindow : public Gtk::Window {
public:
    // `reply` runs with the shown message's sender (Shift_JIS).
    explicit ReceivedMessageWindow(std::function<void(const std::string&)> reply);

    // A new delivery: the list is replaced, the newest shows, and the window moves to the
    // bottom right corner of `owner` (when given) and shows.
    void deliver(std::vector<share::InstantMessage> messages, Gtk::Window* owner);

    const share::MessagePager& pager() const { return pager_; }

private:
    void show_current();

    share::MessagePager pager_;
    std::function<void(const std::string&)> reply_;
    Gtk::Box layout_;
    Gtk::Label from_;
    Gtk::ScrolledWindow scroller_;
    Gtk::TextView text_;
    Gtk::Box buttons_;
    Gtk::Button newer_;
    Gtk::Button older_;
    Gtk::Button reply_button_;
    Gtk::Button close_;
};

}  // namespace pelko
