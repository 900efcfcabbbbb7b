/*
 * Carries out the favorites commands on the favorites folder on disk. Each command goes through
 * the file helpers with the shared `order_`, asks through `questions_` before replacing or
 * deleting, shows an error when it fails, and emits `changed_` after a change so listeners refill.
 * `load` creates the links folder and reads the order before use, and `save` writes the order
 * back. Opening a whole folder staggers its tabs through timeouts whose connections are kept, so
 * the destructor can cancel the ones not yet run.
 */
#include "browser/ui/places/Favorites.h"

#include <giomm/file.h>

#include "browser/favorites/FavoriteName.h"
#include "browser/favorites/InternetShortcut.h"
#include "foundation/util/ShiftJis.h"

namespace pelko {

namespace {

// The last path component: "/a/b/x.url" gives "x.url"; with no slash, npos + 1 wraps to 0 and the
// whole string comes back.
std::string name_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

Favorites::Favorites(tarn::FileSystem& fs, std::string data_folder, std::string favorites_folder,
                     NavigationHost& host, PlaceQuestions& questions)
    : fs_(fs),
      data_folder_(std::move(data_folder)),
      folder_(std::move(favorites_folder)),
      host_(host),
      questions_(questions) {}

Favorites::~Favorites() {
    // The pending timeouts capture `this`; disconnecting them keeps them from running after
    // destruction.
    for (sigc::connection& pending : pending_tabs_) pending.disconnect();
}

void Favorites::load() {
    fs_.make_folders(links_folder());
    LoadFavoritesOrder(fs_, data_folder_, order_);
}

bool Favorites::save() const { return SaveFavoritesOrder(fs_, data_folder_, order_); }

void Favorites::open(const FolderEntry& entry) {
    if (entry.is_folder) {
        open_each_shortcut(entry.path);
    } else if (host_.has_active_tab()) {
        host_.navigate_active_tab(read_shortcut_url(entry.path));
    } else {
        open_in_new_tab(entry);
    }
}

void Favorites::open_in_new_tab(const FolderEntry& entry) {
    if (entry.is_folder) {
        open_each_shortcut(entry.path);
    } else {
        host_.open_path(tarn::to_sjis(entry.path));
    }
}

void Favorites::open_each_shortcut(const std::string& folder) {
    // Timeouts that already fired returned false and are disconnected; dropping them keeps the
    // list from growing with every folder opened.
    std::erase_if(pending_tabs_, [](const sigc::connection& pending) { return !pending.connected(); });
    // The first shortcut opens at once, the second after 500 ms, the third after 1000 ms;
    // subfolders are skipped and add no delay.
    unsigned delay = 0;
    for (const FolderEntry& entry : list(folder)) {
        if (entry.is_folder) continue;
        const std::string path = tarn::to_sjis(entry.path);
        if (delay == 0) {
            host_.open_path(path);
        } else {
            pending_tabs_.push_back(Glib::signal_timeout().connect(
                [this, path] {
                    host_.open_path(path);
                    // False makes the timeout fire only once.
                    return false;
                },
                delay));
        }
        delay += kFolderTabPauseMs;
    }
}

std::string Favorites::add_active_page(Gtk::Widget* near, const std::string& folder) {
    const std::optional<ActivePage> page = host_.active_page();
    if (!page || page->address.empty()) return {};
    // Without a title, the suggested name is the address converted for display.
    const std::string suggested = page->title_utf8.empty() ? tarn::to_utf8(page->address) : page->title_utf8;
    const std::optional<std::string> name =
        questions_.ask_name(near, kAddFavoriteTitle, kAddFavoriteNote, suggested);
    if (!name) return {};
    // The first attempt never replaces. On Exists, the user is asked about the clashing file's
    // name, and only a yes retries with replacing allowed; a no ends silently with an empty
    // result.
    FileOutcome added = AddFavorite(fs_, folder, *name, page->address, false, order_);
    if (added.result == FileResult::Exists &&
        questions_.ask_yes_no(near, replace_question(name_of(added.path))))
        added = AddFavorite(fs_, folder, *name, page->address, true, order_);
    if (added.result == FileResult::Exists) return {};
    if (added.result != FileResult::Done) {
        questions_.show_error(near, kCannotCreateFile);
        return {};
    }
    changed_.emit();
    return added.path;
}

std::string Favorites::new_folder(Gtk::Widget* near, const std::string& parent) {
    const FileOutcome made = create_new_folder(parent, order_);
    if (made.result != FileResult::Done) {
        questions_.show_error(near, kCannotCreateFile);
        return {};
    }
    changed_.emit();
    return made.path;
}

std::string Favorites::rename(Gtk::Widget* near, const std::string& path, const std::string& name) {
    FileOutcome renamed = rename_entry(path, name, false, order_);
    // Only files are offered replacement; a clash with a folder goes straight to the error
    // message.
    const bool is_file = !Glib::file_test(path, Glib::FILE_TEST_IS_DIR);
    if (renamed.result == FileResult::Exists && is_file &&
        questions_.ask_yes_no(near, replace_question(name_of(renamed.path))))
        renamed = rename_entry(path, name, true, order_);
    if (renamed.result != FileResult::Done) {
        // A declined replacement of a file ends silently, while every other failure is reported.
        if (renamed.result != FileResult::Exists || !is_file)
            questions_.show_error(near, display_name(name_of(path), !is_file) + kCannotRenameTail);
        return {};
    }
    // Renaming to the same name gives back the same path, so nothing is announced and the answer
    // is empty.
    if (renamed.path != path) changed_.emit();
    return renamed.path == path ? std::string() : renamed.path;
}

bool Favorites::move(Gtk::Widget* near, const std::string& path, const std::string& folder) {
    const bool is_file = !Glib::file_test(path, Glib::FILE_TEST_IS_DIR);
    FileOutcome moved = move_entry(path, folder, false, order_);
    if (moved.result == FileResult::Exists && is_file &&
        questions_.ask_yes_no(near, replace_question(name_of(moved.path))))
        moved = move_entry(path, folder, true, order_);
    if (moved.result != FileResult::Done) {
        questions_.show_error(near, display_name(name_of(path), !is_file) + kCannotMoveTail);
        return false;
    }
    changed_.emit();
    return true;
}

bool Favorites::remove(Gtk::Widget* near, const std::string& path) {
    const bool is_folder = Glib::file_test(path, Glib::FILE_TEST_IS_DIR);
    if (!questions_.ask_yes_no(near, delete_question(display_name(name_of(path), is_folder)))) return false;
    bool removed = false;
    try {
        removed = Gio::File::create_for_path(path)->trash();
    } catch (const Glib::Error&) {
        // No trash on this file system: delete it.
    }
    // A trashed entry only has to leave the order; otherwise `delete_entry` deletes it, given the
    // order as well.
    if (removed) {
        order_.forget(path);
    } else {
        removed = delete_entry(path, order_);
    }
    // Announced even when removal failed, so the views show what is really on disk.
    changed_.emit();
    return removed;
}

void Favorites::drop(Gtk::Widget* near, const std::string& folder, const std::vector<DroppedLink>& links) {
    drop(near, folder, links, order_);
}

void Favorites::drop(Gtk::Widget* near, const std::string& folder, const std::vector<DroppedLink>& links,
                     PathOrder& order) {
    bool failed = false;
    // Every link is attempted; any number of failures leads to one error, shown after the views
    // refill.
    for (const FileOutcome& outcome : drop_into(fs_, folder, links, order))
        failed = failed || outcome.result != FileResult::Done;
    changed_.emit();
    if (failed) questions_.show_error(near, kCannotCreateFile);
}

void Favorites::show_properties(Gtk::Widget* near, const std::string& path) {
    const bool is_folder = Glib::file_test(path, Glib::FILE_TEST_IS_DIR);
    std::string text = "名前: " + display_name(name_of(path), is_folder) + "\n場所: " + path;
    if (!is_folder) text += "\nURL: " + tarn::to_utf8(read_shortcut_url(path));
    Gtk::MessageDialog dialog(text, false, Gtk::MESSAGE_INFO, Gtk::BUTTONS_OK, true);
    // The dialog stays above `near`'s window only when its top level is a window.
    if (near != nullptr)
        if (auto* window = dynamic_cast<Gtk::Window*>(near->get_toplevel()))
            dialog.set_transient_for(*window);
    dialog.set_title("プロパティ");
    questions_.run(dialog);
}

}  // namespace pelko
