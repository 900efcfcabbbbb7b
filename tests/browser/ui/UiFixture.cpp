/*
 * Implements the fixture in a fixed order: SetUp starts GTK once per process (skipping the test
 * when there is no display), then builds a fresh engine and memo store in the test's folder.
 * Helpers then drive real input through xdotool at screen points computed from widget allocations,
 * and wait by iterating the main loop under a time limit. open_tab makes this fixture the tab's
 * host, so each finished load lands in `completed`, which load() scans. TearDown drops the window
 * before the engine and drains pending events.
 */
#include "UiFixture.h"

#include <cstdlib>

namespace ui_testing {

namespace {

// The static lambda runs once per process, so a failed start is cached and every later test skips
// without trying again.
bool gtk_started() {
    static const bool started = [] {
        if (std::getenv("DISPLAY") == nullptr || !gtk_init_check(nullptr, nullptr)) return false;
        // GTK was started through the C call, so gtkmm's own setup is done here instead of by a
        // Gtk::Main object.
        Gtk::Main::init_gtkmm_internals();
        return true;
    }();
    return started;
}

}  // namespace

void UiFixture::SetUp() {
    if (!gtk_started()) GTEST_SKIP() << "no display";
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);  // no GPU on a virtual display
    engine = std::make_unique<pelko::WebEngine>(dir.path(), dir.path() + "/no-extensions");
    // Made after the engine from the host member, and rebuilt for each test so no memos carry
    // over.
    store_ = std::make_unique<memo::LocalMemoStore>(dir.path() + "/memo", store_host_);
}

void UiFixture::TearDown() {
    if (window) window->hide();
    // The window is reset before the engine because the tabs inside it were built on *engine.
    window.reset();
    engine.reset();
    // Let the windows go before the next test makes its own.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

// Checks `done` once before iterating, so a condition that already holds costs no loop pass; the
// result is the last value `done` gave.
bool UiFixture::wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // Wakes the loop now and then, so that the limit is seen when nothing happens.
    const guint tick = g_timeout_add(
        20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    bool result = done();
    // With the 20 ms tick a blocking iteration returns at least that often, so the default 20 s
    // limit is checked about every 20 ms even when no event arrives.
    while (!result && std::chrono::steady_clock::now() < end) {
        g_main_context_iteration(nullptr, TRUE);
        result = done();
    }
    g_source_remove(tick);
    return result;
}

bool UiFixture::xdotool(const std::string& arguments) {
    // The X server queues what xdotool sends until the main loop reads it.
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

void UiFixture::screen_point(Gtk::Widget& widget, int x, int y, int& screen_x, int& screen_y) {
    Gtk::Widget* top = widget.get_toplevel();
    int top_x = 0, top_y = 0;
    // Goes to toplevel coordinates, then adds the toplevel's screen origin: point (10,5) of a
    // widget at (100,40) in a window whose origin is (200,300) gives (310,345).
    widget.translate_coordinates(*top, x, y, top_x, top_y);
    int origin_x = 0, origin_y = 0;
    top->get_window()->get_origin(origin_x, origin_y);
    screen_x = origin_x + top_x;
    screen_y = origin_y + top_y;
}

bool UiFixture::click(Gtk::Widget& widget, int button) {
    int x = 0, y = 0;
    // Aims at the centre of the allocation: an 80×30 button is clicked at its point (40,15).
    screen_point(widget, widget.get_allocated_width() / 2, widget.get_allocated_height() / 2, x, y);
    return xdotool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click " +
                   std::to_string(button));
}

bool UiFixture::menu_shown() {
    bool shown = false;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(item->data));
        // A toplevel counts only when it is mapped and its direct child is a GtkMenu.
        shown = shown ||
                (gtk_widget_get_mapped(GTK_WIDGET(item->data)) && child != nullptr && GTK_IS_MENU(child));
    }
    // Frees the list itself, not the windows in it.
    g_list_free(windows);
    return shown;
}

pelko::BrowserTab& UiFixture::open_tab(Gtk::Widget* above) {
    // Replaces any window an earlier call made.
    window = std::make_unique<Gtk::Window>();
    window->set_default_size(700, 500);
    window->move(0, 0);
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    if (above != nullptr) box->pack_start(*above, Gtk::PACK_SHRINK);
    // The fixture is the tab's host, so the tab's document_completed calls fill `completed`.
    auto* tab = Gtk::make_managed<pelko::BrowserTab>(*engine, static_cast<pelko::TabHost&>(*this), nullptr);
    box->pack_start(*tab, Gtk::PACK_EXPAND_WIDGET);
    window->add(*box);
    window->show_all();
    EXPECT_TRUE(wait_until([&] { return tab->view().widget().get_mapped(); }));
    window->present();
    return *tab;
}

bool UiFixture::load(pelko::BrowserTab& tab, const std::string& address) {
    // Only completions after this call count, so an earlier load of the same address cannot
    // satisfy the wait.
    const std::size_t before = completed.size();
    tab.navigate(address);
    return wait_until(
        [&] {
            for (std::size_t i = before; i < completed.size(); ++i)
                if (completed[i] == address) return true;
            return false;
        },
        kLoadLimit);
}

std::string UiFixture::write_page(const std::string& name, const std::string& body) {
    // The body is 2000 pixels high with no margin, taller than the 500-pixel window open_tab
    // makes, so the page can scroll.
    testing_support::write_file_bytes(dir.file(name),
                                      "<!DOCTYPE html><html><head><title>" + name +
                                          "</title></head><body style=\"margin:0;height:2000px\">" + body +
                                          "</body></html>");
    return page_address(name);
}

}  // namespace ui_testing
