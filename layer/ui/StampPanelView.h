#pragma once

#include <gtkmm.h>

#include "layer/edit/StampTool.h"
#include "layer/render/StampFolder.h"

namespace layer {

// The stamp tool's panel: the stamps of the library as 24 × 24 pictures with their names,
// and the size (2X, 1X, 1/2). Edits the tool's options at once; with no stamp selected the
// name is "". `options` and `stamps` (may be null) must outlive the view. UI thread only.
class StampPanelView : public Gtk::Box {
public:
    StampPanelView(StampOptions& options, const StampFolder* stamps);

private:
    class Columns : public Gtk::TreeModelColumnRecord {
    public:
        Columns() {
            add(picture);
            add(name);
            add(sjis);
        }
        Gtk::TreeModelColumn<Glib::RefPtr<Gdk::Pixbuf>> picture;
        Gtk::TreeModelColumn<Glib::ustring> name;
        Gtk::TreeModelColumn<std::string> sjis;
    };

    StampOptions& options_;
    Columns columns_;
    Glib::RefPtr<Gtk::ListStore> store_;
    Gtk::ScrolledWindow scroller_;
    Gtk::IconView list_;
    Gtk::RadioButton double_;
    Gtk::RadioButton natural_;
    Gtk::RadioButton half_;
    bool loading_ = true;
};

}  // namespace layer
