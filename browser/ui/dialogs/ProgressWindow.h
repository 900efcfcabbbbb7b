#pragma once

#include <gtkmm.h>

#include <cstdint>
#include <functional>
#include <string>

namespace pelko {

// The window of a long piece of work: a progress bar reading "done / total" and a キャンセル
// button. Cancel (or closing the window) calls `on_cancel` once; the owner ends the work and
// then destroys the window. A modal window keeps input away from its parent meanwhile.
// UI thread only.
class ProgressWindow {
public:
    ProgressWindow(const std::string& title, Gtk::Window* parent, bool modal,
                   std::function<void()> on_cancel);
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    void set_progress(std::int64_t done, std::int64_t total);
    Gtk::Dialog& dialog() { return dialog_; }
    Gtk::ProgressBar& bar() { return bar_; }

private:
    Gtk::Dialog dialog_;
    Gtk::ProgressBar bar_;
    std::function<void()> on_cancel_;
};

}  // namespace pelko
