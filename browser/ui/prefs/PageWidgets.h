#pragma once

#include <gtkmm.h>

#include <optional>
#include <string>

#include "browser/input/TabFunction.h"

// Small helpers the settings pages share. UI thread only.
namespace pelko::page_widgets {

// A managed label for a note under a control ("※…").
Gtk::Label& note(const std::string& text);
// A managed label, left-aligned.
Gtk::Label& label(const std::string& text);
// A managed row of widgets; the one at `expand` (the last by default) takes the room left.
Gtk::Box& row(std::initializer_list<Gtk::Widget*> widgets, std::size_t expand = static_cast<std::size_t>(-1));

// The fourteen function names in id order; `id` is shown when valid, else nothing.
void fill_functions(Gtk::ComboBoxText& combo, std::int32_t id = -1);
std::optional<TabFunction> chosen_function(const Gtk::ComboBoxText& combo);

// Tells the user that what "追加" was given cannot be added.
void show_not_valid(Gtk::Widget& from);

// UTF-8 of a Shift_JIS text and back.
std::string shown(const std::string& sjis);
std::string stored(const Glib::ustring& utf8);

}  // namespace pelko::page_widgets
