/*
 * Wraps a dialog that holds a text-labelled progress bar and a キャンセル button. Any response,
 * including closing the window, hands over the cancel callback at most once.
 */
#include "browser/ui/dialogs/ProgressWindow.h"

namespace pelko {

ProgressWindow::ProgressWindow(const std::string& title, Gtk::Window* parent, bool modal,
                               std::function<void()> on_cancel)
    : dialog_(title, modal), on_cancel_(std::move(on_cancel)) {
    if (parent != nullptr) dialog_.set_transient_for(*parent);
    bar_.set_show_text(true);
    dialog_.get_content_area()->pack_start(bar_, Gtk::PACK_EXPAND_WIDGET, 12);
    dialog_.add_button("キャンセル", Gtk::RESPONSE_CANCEL);
    dialog_.signal_response().connect([this](int) {
        // Moving the callback out empties on_cancel_, so a second response calls nothing.
        if (auto cancel = std::move(on_cancel_)) cancel();
    });
    dialog_.set_default_size(360, -1);
    dialog_.show_all();
}

void ProgressWindow::set_progress(std::int64_t done, std::int64_t total) {
    // A zero or negative total leaves the bar as it was and avoids a division by zero.
    if (total <= 0) return;
    bar_.set_fraction(static_cast<double>(done) / static_cast<double>(total));
    bar_.set_text(std::to_string(done) + " / " + std::to_string(total));
}

}  // namespace pelko
