/*
 * Edits the mouse gesture settings. The two rocker combos are read only in store. The gesture
 * list, by contrast, changes in the draft at once through add and remove, and the list widget
 * follows it row for row. A gesture is spelled with the arrow buttons into a read-only entry in
 * its displayed form, and is converted back with stored when it is added.
 */
#include "browser/ui/prefs/GesturePage.h"

#include "browser/settings/GestureArrows.h"
#include "browser/ui/prefs/PageWidgets.h"

namespace pelko {

using namespace page_widgets;

namespace {

std::string name_of(std::int32_t id) {
    const std::optional<TabFunction> function = tab_function_of(id);
    // An id that names no function shows as an empty action name.
    return function ? std::string(tab_function_name(*function)) : std::string();
}

}  // namespace

GesturePage::GesturePage(SettingsDraft& draft) : SettingsPage(draft) {
    fill_functions(left_right_, draft.rocker_left_right);
    fill_functions(right_left_, draft.rocker_right_left);
    fill_functions(function_);
    for (const GestureAssignment& g : draft.gestures) list_.add_row({shown(g.gesture), name_of(g.function)});
    gesture_.set_editable(false);

    auto& rockers = *Gtk::make_managed<Gtk::Grid>();
    rockers.set_row_spacing(4);
    rockers.set_column_spacing(6);
    rockers.attach(label("左→右クリック"), 0, 0);
    rockers.attach(left_right_, 1, 0);
    rockers.attach(label("右→左クリック"), 0, 1);
    rockers.attach(right_left_, 1, 1);
    pack_start(rockers, Gtk::PACK_SHRINK);
    pack_start(list_, Gtk::PACK_EXPAND_WIDGET);
    pack_start(row({&up_, &right_, &left_, &down_, &clear_, &gesture_}), Gtk::PACK_SHRINK);
    pack_start(row({&add_, &remove_, &function_}), Gtk::PACK_SHRINK);

    up_.signal_clicked().connect([this] { append_arrow(kArrowUp); });
    right_.signal_clicked().connect([this] { append_arrow(kArrowRight); });
    left_.signal_clicked().connect([this] { append_arrow(kArrowLeft); });
    down_.signal_clicked().connect([this] { append_arrow(kArrowDown); });
    clear_.signal_clicked().connect([this] { gesture_.set_text(""); });
    add_.signal_clicked().connect(sigc::mem_fun(*this, &GesturePage::add_entry));
    remove_.signal_clicked().connect(sigc::mem_fun(*this, &GesturePage::remove));
}

void GesturePage::append_arrow(std::string_view arrow) {
    gesture_.set_text(gesture_.get_text() + shown(std::string(arrow)));
}

void GesturePage::add_entry() {
    const std::string gesture = stored(gesture_.get_text());
    const std::optional<TabFunction> function = chosen_function(function_);
    // add_gesture decides whether the entry is valid. When it refuses, the typed gesture stays in
    // the entry so it can be corrected.
    if (!draft_.add_gesture(gesture, function)) {
        show_not_valid(*this);
        return;
    }
    list_.add_row({shown(gesture), std::string(tab_function_name(*function))});
    gesture_.set_text("");
}

void GesturePage::remove() {
    const std::optional<std::size_t> row = list_.selected();
    // Rows match draft_.gestures by index, so erasing the same index from both keeps them aligned.
    // With no selection, or a row past the draft's end, nothing happens. For example, selecting
    // row 2 erases the third gesture and the third row.
    if (!row || *row >= draft_.gestures.size()) return;
    draft_.gestures.erase(draft_.gestures.begin() + static_cast<std::ptrdiff_t>(*row));
    list_.remove_row(*row);
}

void GesturePage::store() {
    // A combo left without a choice keeps the stored id (it may name no function).
    if (auto f = chosen_function(left_right_)) draft_.rocker_left_right = static_cast<std::int32_t>(*f);
    if (auto f = chosen_function(right_left_)) draft_.rocker_right_left = static_cast<std::int32_t>(*f);
}

}  // namespace pelko
