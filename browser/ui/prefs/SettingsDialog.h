#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <vector>

#include "browser/prefs/FileAssociations.h"
#include "browser/prefs/SettingsDraft.h"
#include "browser/ui/prefs/SettingsPage.h"

namespace pelko {

class AssociationPage;
class BrowserPage;
class GesturePage;
class KeyPage;

// "Pelkoの設定": one page per group of settings and the file associations, OK and
// キャンセル, no Apply. The pages show `draft` when the dialog is made; `store` (after OK)
// copies every page into the draft and writes the associations the user changed.
// `draft` and `associations` must outlive it. UI thread only.
class SettingsDialog : public Gtk::Dialog {
public:
    static constexpr const char kTitle[] = "Pelkoの設定";

    SettingsDialog(Gtk::Window* parent, SettingsDraft& draft, FileAssociations& associations);
    ~SettingsDialog() override;

    void store();

    // Runs the dialog over `settings` (with `run`, which shows it and answers its
    // response); on OK copies the changes into `settings`, rebuilds the gesture index and
    // writes the associations (`before_taking` runs first when Pelko takes a type). True
    // on OK; on anything else nothing changes. `engine_agent` is the engine's own agent
    // text (UTF-8). `command_line_server` ("host:port", Shift_JIS) is the server the command
    // line chose for this run, shown on the 通信 page; empty when none.
    static bool edit(Gtk::Window* parent, AppSettings& settings, const std::string& engine_agent,
                     AssociationStore& associations, const std::function<int(Gtk::Dialog&)>& run,
                     std::function<void()> before_taking = {}, const std::string& command_line_server = {});

    Gtk::Notebook& notebook() { return notebook_; }
    BrowserPage& browser_page() { return *browser_; }
    GesturePage& gesture_page() { return *gestures_; }
    KeyPage& key_page() { return *keys_; }
    AssociationPage& association_page() { return *associations_; }

private:
    template <typename Page, typename... Args>
    Page* add_page(const char* caption, Args&&... args);

    Gtk::Notebook notebook_;
    std::vector<std::unique_ptr<SettingsPage>> pages_;
    BrowserPage* browser_ = nullptr;
    GesturePage* gestures_ = nullptr;
    KeyPage* keys_ = nullptr;
    AssociationPage* associations_ = nullptr;
};

}  // namespace pelko
