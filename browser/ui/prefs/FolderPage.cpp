/*
 * Edits the memo folder as text in an entry, with a folder chooser that only fills that entry. The
 * draft changes only when store converts the entry text back with stored.
 */
#include "browser/ui/prefs/FolderPage.h"

#include "browser/ui/prefs/PageWidgets.h"

namespace pelko {

using namespace page_widgets;

FolderPage::FolderPage(SettingsDraft& draft) : SettingsPage(draft) {
    folder_.set_text(shown(draft.memo_folder));
    browse_.signal_clicked().connect(sigc::mem_fun(*this, &FolderPage::browse));
    pack_start(label("保存フォルダ"), Gtk::PACK_SHRINK);
    pack_start(row({&folder_, &browse_}, 0), Gtk::PACK_SHRINK);
    pack_start(note("※Pelkoを再実行したときに有効になります"), Gtk::PACK_SHRINK);
}

void FolderPage::browse() {
    Gtk::FileChooserDialog chooser("Pelkoのメモを保存するフォルダを選択してください。",
                                   Gtk::FILE_CHOOSER_ACTION_SELECT_FOLDER);
    if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) chooser.set_transient_for(*window);
    chooser.add_button("キャンセル", Gtk::RESPONSE_CANCEL);
    chooser.add_button("OK", Gtk::RESPONSE_OK);
    // The chooser starts in the typed folder when there is one.
    if (!folder_.get_text().empty()) chooser.set_current_folder(folder_.get_text());
    // Cancelling, or getting an empty path, leaves the entry as it was.
    if (chooser.run() != Gtk::RESPONSE_OK) return;
    const std::string chosen = chooser.get_filename();
    if (!chosen.empty()) folder_.set_text(chosen);
}

void FolderPage::store() { draft_.memo_folder = stored(folder_.get_text()); }

}  // namespace pelko
