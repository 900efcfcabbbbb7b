// A window that offers one address for dragging (text/uri-list), for the tests that drop
// files on the page: drag_source ADDRESS X Y places a 150 x 100 yellow window at (X, Y);
// a drag that starts on it carries ADDRESS.
#include <gtkmm.h>

#include <string>

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string address = argv[1];
    const int x = std::stoi(argv[2]);
    const int y = std::stoi(argv[3]);
    auto application = Gtk::Application::create("org.pelko.tests.DragSource", Gio::APPLICATION_NON_UNIQUE);
    Gtk::Window window;
    window.set_decorated(false);
    window.set_default_size(150, 100);
    window.move(x, y);
    Gtk::DrawingArea area;
    area.signal_draw().connect([](const Cairo::RefPtr<Cairo::Context>& cr) {
        cr->set_source_rgb(1, 1, 0);
        cr->paint();
        return true;
    });
    area.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON1_MOTION_MASK);
    area.drag_source_set({Gtk::TargetEntry("text/uri-list")}, Gdk::BUTTON1_MASK, Gdk::ACTION_COPY);
    area.signal_drag_data_get().connect(
        [&address](const Glib::RefPtr<Gdk::DragContext>&, Gtk::SelectionData& data, guint, guint) {
            data.set_uris({address});
        });
    window.add(area);
    window.show_all();
    return application->run(window);
}
