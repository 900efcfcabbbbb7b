#pragma once

#include <gtkmm.h>

#include <string>

namespace pelko {

// The login dialog a page's authentication request shows: where the request comes from, a
// user name and a password. UTF-8 texts. User-interface thread only.
class LoginDialog : public Gtk::Dialog {
public:
    // `host` and `realm` as the server gave them; `retry` when an earlier answer was refused.
    LoginDialog(Gtk::Window* parent, const std::string& host, const std::string& realm, bool retry);

    std::string user() const { return user_.get_text(); }
    std::string password() const { return password_.get_text(); }

private:
    Gtk::Grid grid_;
    Gtk::Label message_;
    Gtk::Entry user_;
    Gtk::Entry password_;
};

}  // namespace pelko
