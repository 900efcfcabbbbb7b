/*
 * Builds the modal settings notebook, one page per group, with every page editing the same draft.
 * `pages_` owns the pages through `unique_ptr`, and typed raw pointers to four of them serve the
 * accessors. `edit` builds a draft from the settings and the file associations, then runs the
 * dialog. On OK it has every page store into the draft, then applies the draft to the settings.
 * Any other answer leaves the settings untouched.
 */
#include "browser/ui/prefs/SettingsDialog.h"

#include "browser/prefs/DesktopEntry.h"
#include "browser/ui/prefs/AssociationPage.h"
#include "browser/ui/prefs/BrowserPage.h"
#include "browser/ui/prefs/DisplayPage.h"
#include "browser/ui/prefs/ExitPage.h"
#include "browser/ui/prefs/FolderPage.h"
#include "browser/ui/prefs/GesturePage.h"
#include "browser/ui/prefs/KeyPage.h"
#include "browser/ui/prefs/ProxyPage.h"
#include "browser/ui/prefs/SearchPage.h"
#include "browser/ui/prefs/SharePage.h"
#include "foundation/util/ShiftJis.h"

namespace pelko {

SettingsDialog::SettingsDialog(Gtk::Window* parent, SettingsDraft& draft, FileAssociations& associations)
    : Gtk::Dialog(kTitle, true) {
    if (parent != nullptr) set_transient_for(*parent);
    add_page<FolderPage>("フォルダ", draft);
    // These pointers stay valid as long as `pages_` holds the pages, which is the dialog's
    // lifetime.
    browser_ = add_page<BrowserPage>("ブラウザ", draft);
    add_page<ProxyPage>("Proxyリスト", draft);
    add_page<ExitPage>("終了時処理", draft);
    gestures_ = add_page<GesturePage>("マウスジェスチャ", draft);
    keys_ = add_page<KeyPage>("キーの割り当て", draft);
    add_page<DisplayPage>("表示", draft);
    add_page<SearchPage>("アドレスバーサーチ", draft);
    add_page<SharePage>("通信", draft);
    associations_ = add_page<AssociationPage>("関連付け", draft, associations);
    notebook_.set_scrollable(true);
    notebook_.set_border_width(6);
    get_content_area()->pack_start(notebook_, Gtk::PACK_EXPAND_WIDGET);
    add_button("OK", Gtk::RESPONSE_OK);
    add_button("キャンセル", Gtk::RESPONSE_CANCEL);
    set_default_response(Gtk::RESPONSE_OK);
    set_default_size(560, 520);
    show_all_children();
}

SettingsDialog::~SettingsDialog() = default;

template <typename Page, typename... Args>
Page* SettingsDialog::add_page(const char* caption, Args&&... args) {
    // The page is shown in the notebook before ownership moves into `pages_`; moving a
    // `unique_ptr` does not move the page, so `raw` stays valid.
    auto page = std::make_unique<Page>(std::forward<Args>(args)...);
    Page* raw = page.get();
    notebook_.append_page(*raw, caption);
    pages_.push_back(std::move(page));
    return raw;
}

void SettingsDialog::store() {
    // Pages store in the order they were added.
    for (const auto& page : pages_) page->store();
}

bool SettingsDialog::edit(Gtk::Window* parent, AppSettings& settings, const std::string& engine_agent,
                          AssociationStore& store, const std::function<int(Gtk::Dialog&)>& run,
                          std::function<void()> before_taking, const std::string& command_line_server) {
    // The engine's agent text arrives as UTF-8 and is kept in the draft as Shift_JIS.
    SettingsDraft draft(settings, tarn::to_sjis(engine_agent));
    draft.command_line_server = command_line_server;
    FileAssociations associations(store, DesktopEntry::kId, std::move(before_taking));
    SettingsDialog dialog(parent, draft, associations);
    // Any response other than OK, closing the window included, returns before `store` and `apply`,
    // so `settings` keeps its values.
    if (run(dialog) != Gtk::RESPONSE_OK) return false;
    // Pages must store first, so that `apply` sees their controls' values in the draft.
    dialog.store();
    draft.apply(settings);
    return true;
}

}  // namespace pelko
