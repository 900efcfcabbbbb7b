#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <string>

#include "browser/app/TabList.h"
#include "browser/ui/engine/PageView.h"

namespace memo {
class LocalMemoStore;
}
namespace layer {
struct ObjectRef;
class DrawTool;
class TileRenderer;
class BackgroundWork;
}  // namespace layer

namespace pelko {

class BrowserTab;

// What a tab asks of the application around it. User-interface thread only.
class TabHost {
public:
    virtual ~TabHost() = default;
    // A locked tab's navigation goes to a new tab instead (address Shift_JIS).
    virtual void open_in_new_tab(const std::string& address) = 0;
    // A page asks for a window: a new tab whose view takes it, or null to refuse.
    virtual BrowserTab* new_tab_for_window(BrowserTab& opener) = 0;
    virtual bool block_popups() const = 0;
    virtual bool block_script_errors() const = 0;
    // The engine asks for credentials; true when answered here.
    virtual bool answer_authentication(BrowserTab& tab, WebKitAuthenticationRequest* request) = 0;
    // The tab's top document finished loading (address Shift_JIS).
    virtual void document_completed(BrowserTab& tab, const std::string& address) = 0;
    // A navigation of the tab committed (address Shift_JIS): the visit is recorded.
    virtual void navigation_committed(BrowserTab& tab, const std::string& address) = 0;
    // The tab's title, address, icon, lock or history changed: captions, the strip and the
    // commands' states follow.
    virtual void tab_changed(BrowserTab& tab) = 0;
    // The tab started or stopped loading.
    virtual void busy_changed(BrowserTab& tab) = 0;
    // The hovered link's address, or empty (UTF-8).
    virtual void status_text(BrowserTab& tab, const std::string& text) = 0;
    // A script error the user wants to see.
    virtual void show_script_error(BrowserTab& tab, const PageView::ScriptError& error) = 0;
    // Asks the user a yes/no question (UTF-8); true for yes.
    virtual bool ask_yes_no(const std::string& question) = 0;
    // The tab of an id, or null when it closed.
    virtual BrowserTab* find_tab(TabId id) = 0;

    // What the tab's annotation layer needs of the application: the memo store, the
    // program-wide current tool (null while browsing), the user name (Shift_JIS), the text
    // size setting and the one renderer of memo tiles.
    virtual memo::LocalMemoStore& memo_store() = 0;
    virtual layer::DrawTool* current_tool() const = 0;
    virtual std::string user_name() const = 0;
    virtual std::uint32_t default_text_size() const = 0;
    virtual layer::TileRenderer& tile_renderer() = 0;
    // Where the layer finds memo anchors in a page's text, away from this thread; null: on it.
    virtual layer::BackgroundWork* anchor_work() { return nullptr; }
    // The tab's selection or memos changed: the edit commands' enable state follows.
    virtual void edit_state_changed() {}
    // The tab's memos were placed anew by their anchors: the status bar and the memo bar's
    // list of lost memos follow.
    virtual void tab_anchors_changed(BrowserTab&) {}
    // A file (UTF-8 path) or address dropped on the page that is not a picture.
    virtual void open_dropped(const std::string&) {}
    // A message about the tab's memos, with an OK button (UTF-8).
    virtual void show_warning(const std::string&) {}
    // The object selected in the tab's layer shows in the draw bar's panel `panel`; the
    // selection was cleared.
    virtual void bind_panel(BrowserTab&, int, const layer::ObjectRef&) {}
    virtual void unbind_panel() {}
};

}  // namespace pelko
