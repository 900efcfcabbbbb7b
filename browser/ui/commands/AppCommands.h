#pragma once

#include <gtkmm.h>

#include <functional>
#include <map>
#include <string>

namespace pelko {

class PelkoApplication;

// Every menu command as an application action ("app.<name>", listed in docs/actions.md), with
// its accelerators, its handler and its enabled and checked state. Commands that belong to
// other parts of the program (favorites, page backup, printing with memo, the share windows,
// the settings dialog) are hooks: disabled until their owner installs a handler with
// `set_hook`. The action "mode" belongs to the edit modes, and the places' commands
// ("open", the favorites and the closed pages) to PlacesController; neither is created here.
// `app` (with its engine) must outlive this object. User-interface thread only.
class AppCommands {
public:
    explicit AppCommands(PelkoApplication& app);
    ~AppCommands();
    AppCommands(const AppCommands&) = delete;
    AppCommands& operator=(const AppCommands&) = delete;

    // Enables, disables and checks the actions for the active tab, the settings and the
    // window as they are now.
    void update();

    // Installs the handler of a hook command and enables it; an empty handler disables it.
    // False for a name that is no hook.
    bool set_hook(const std::string& name, std::function<void()> handler);

private:
    using Handler = void (AppCommands::*)();
    void add(const char* name, Handler handler);
    void add_hook(const char* name);
    void enable(const char* name, bool enabled);
    void set_state(const char* name, const Glib::VariantBase& state);

    // Window and application commands.
    void open_memo();
    void about();
    void online_help();
    void toggle_bar(int bar);
    void toggle_panel(int panel);
    void choose_proxy(const Glib::ustring& choice);
    void work_offline();
    // Tab commands.
    void close_tab();
    void refresh();
    void home();
    void view_source();
    void find();
    void save_as();
    void print(bool preview);
    void page_setup();
    void text_size(int level);
    void reload_interval(int seconds);
    void navigation_lock();
    void edit(int command);
    void select_all();
    // A text field of the main window has the focus: the edit commands are its own.
    Gtk::Editable* focused_field() const;

    PelkoApplication& app_;
    std::map<std::string, Glib::RefPtr<Gio::SimpleAction>> actions_;
    std::map<std::string, std::function<void()>> hooks_;
    Glib::RefPtr<Gtk::PageSetup> page_setup_;
    Glib::RefPtr<Gtk::PrintSettings> print_settings_;
    sigc::connection offline_changed_;
    sigc::connection draw_bar_docked_;
};

}  // namespace pelko
