#include "browser/ui/MainWindow.h"

#include "foundation/util/ShiftJis.h"

namespace pelko {

namespace {

constexpr int kTabLabelChars = 24;
constexpr const char kCaption[] = "Pelko";

std::string caption_of(const BrowserTab& tab) {
    std::string title = tarn::to_utf8(tab.view().title());
    if (title.empty()) title = tarn::to_utf8(tab.view().location());
    return title;
}

}  // namespace

MainWindow::MainWindow(std::function<void()> close_requested) : close_requested_(std::move(close_requested)) {
    set_title(kCaption);
    notebook_.set_scrollable(true);
    notebook_.signal_switch_page().connect(sigc::mem_fun(*this, &MainWindow::on_switch_page));
    add(notebook_);
    notebook_.show();
}

void MainWindow::add_tab(BrowserTab* tab) {
    auto* label = Gtk::make_managed<Gtk::Label>();
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    label->set_width_chars(kTabLabelChars);
    label->set_max_width_chars(kTabLabelChars);
    tab->show();
    const int page = notebook_.append_page(*tab, *label);
    update_tab(*tab);
    notebook_.set_current_page(page);
}

void MainWindow::remove_tab(BrowserTab* tab) { notebook_.remove_page(*tab); }

void MainWindow::close_all_tabs() {
    while (notebook_.get_n_pages() > 0) notebook_.remove_page(notebook_.get_n_pages() - 1);
}

BrowserTab* MainWindow::active_tab() const {
    const int page = notebook_.get_current_page();
    if (page < 0) return nullptr;
    return dynamic_cast<BrowserTab*>(const_cast<Gtk::Notebook&>(notebook_).get_nth_page(page));
}

std::vector<BrowserTab*> MainWindow::tabs() const {
    std::vector<BrowserTab*> list;
    auto& notebook = const_cast<Gtk::Notebook&>(notebook_);
    for (int page = 0; page < notebook.get_n_pages(); ++page) {
        if (auto* tab = dynamic_cast<BrowserTab*>(notebook.get_nth_page(page))) list.push_back(tab);
    }
    return list;
}

void MainWindow::update_tab(BrowserTab& tab) {
    const std::string caption = caption_of(tab);
    if (auto* label = dynamic_cast<Gtk::Label*>(notebook_.get_tab_label(tab))) label->set_text(caption);
    if (&tab == active_tab()) set_title(caption.empty() ? std::string(kCaption) : caption + " - " + kCaption);
}

bool MainWindow::on_delete_event(GdkEventAny*) {
    if (close_requested_) close_requested_();
    return true;  // the closing sequence hides the window itself
}

void MainWindow::on_switch_page(Gtk::Widget* page, guint) {
    // The notebook tells before it makes the page current, so the caption is set here.
    auto* tab = dynamic_cast<BrowserTab*>(page);
    const std::string caption = tab != nullptr ? caption_of(*tab) : std::string();
    set_title(caption.empty() ? std::string(kCaption) : caption + " - " + kCaption);
    tab_switched_.emit();
}

}  // namespace pelko
