/*
 * Fills the browser page from the settings draft and writes the page back to the draft in store.
 * The three user-agent radio buttons share one group. Toggling one updates the draft at once
 * through on_agent, which also refills the agent entry and enables the entry only for the other
 * choice. The remaining boxes reach the draft only when store runs.
 */
#include "browser/ui/prefs/BrowserPage.h"

#include "browser/ui/prefs/PageWidgets.h"

namespace pelko {

using namespace page_widgets;
using Kind = UserAgentChoice::Kind;

BrowserPage::BrowserPage(SettingsDraft& draft)
    : SettingsPage(draft),
      engine_agent_(agents_, "WebKitと同じ設定を利用する(Mozilla/5.0 ...)"),
      pelko_agent_(agents_, "Pelkoの設定 (Pelko/1.0 ....)"),
      other_agent_(agents_, "その他"),
      home_(starts_, "ホームページを開く"),
      last_(starts_, "前回開いていたサイトを開く") {
    auto& agent_frame = *Gtk::make_managed<Gtk::Frame>();
    auto& agent_box = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    agent_box.set_border_width(6);
    for (Gtk::Widget* w :
         {static_cast<Gtk::Widget*>(&engine_agent_), static_cast<Gtk::Widget*>(&pelko_agent_)})
        agent_box.pack_start(*w, Gtk::PACK_SHRINK);
    agent_box.pack_start(row({&other_agent_, &agent_}), Gtk::PACK_SHRINK);
    agent_frame.add(agent_box);
    pack_start(agent_frame, Gtk::PACK_SHRINK);

    // An agent kind that is neither Pelko nor Other shows the engine choice.
    Gtk::RadioButton* shown_agent = draft.agent_kind == Kind::Pelko   ? &pelko_agent_
                                    : draft.agent_kind == Kind::Other ? &other_agent_
                                                                      : &engine_agent_;
    // The button is set active before the toggled handlers are connected, so building the page
    // neither calls on_agent nor changes the draft.
    shown_agent->set_active(true);
    agent_.set_text(shown(draft.agent_text));
    agent_.set_sensitive(draft.agent_kind == Kind::Other);
    engine_agent_.signal_toggled().connect([this] { on_agent(Kind::Engine, engine_agent_); });
    pelko_agent_.signal_toggled().connect([this] { on_agent(Kind::Pelko, pelko_agent_); });
    other_agent_.signal_toggled().connect([this] { on_agent(Kind::Other, other_agent_); });

    const SecurityChoices& s = draft.security;
    const std::pair<Gtk::CheckButton*, bool> boxes[] = {
        {&sounds_, s.play_sounds},
        {&videos_, s.play_videos},
        {&images_, s.download_images},
        {&activex_run_, s.run_activex},
        {&activex_download_, s.download_activex},
        {&scripts_, s.run_scripts},
        {&java_, s.run_java},
        {&silent_, s.no_authentication_dialogs},
    };
    int i = 0;
    // The boxes fill the grid two per row, in list order. For example, i = 5 (scripts) goes to
    // column 5 % 2 = 1, row 5 / 2 = 2.
    for (const auto& [box, on] : boxes) {
        box->set_active(on);
        security_.attach(*box, i % 2, i / 2);
        ++i;
    }
    // The engine runs neither: the boxes keep their values for the file.
    for (Gtk::CheckButton* box : {&activex_run_, &activex_download_, &java_}) box->set_sensitive(false);
    security_.set_column_spacing(12);
    security_.set_border_width(6);
    security_frame_.add(security_);
    pack_start(security_frame_, Gtk::PACK_SHRINK);

    popups_.set_active(draft.block_popups);
    script_errors_.set_active(draft.block_script_errors);
    favorites_order_.set_active(draft.favorites_order);
    for (Gtk::CheckButton* box : {&popups_, &script_errors_, &favorites_order_})
        pack_start(*box, Gtk::PACK_SHRINK);

    auto& start_frame = *Gtk::make_managed<Gtk::Frame>();
    auto& start_box = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    start_box.set_border_width(6);
    start_box.pack_start(home_, Gtk::PACK_SHRINK);
    start_box.pack_start(last_, Gtk::PACK_SHRINK);
    (draft.open_last ? last_ : home_).set_active(true);
    start_frame.add(start_box);
    pack_start(start_frame, Gtk::PACK_SHRINK);
}

void BrowserPage::on_agent(Kind kind, Gtk::RadioButton& button) {
    // In a radio group, both the button turned off and the one turned on emit toggled. Only the
    // newly active one acts.
    if (!button.get_active()) return;
    // Choosing Other keeps the entry's current text as the agent text before choose_agent runs.
    // The entry is then refilled from whatever text the draft holds.
    if (kind == Kind::Other) draft_.agent_text = stored(agent_.get_text());
    draft_.choose_agent(kind);
    agent_.set_text(shown(draft_.agent_text));
    agent_.set_sensitive(kind == Kind::Other);
}

void BrowserPage::store() {
    // The agent text is read back whatever kind is chosen, so the draft keeps the entry's content
    // at OK.
    draft_.agent_text = stored(agent_.get_text());
    SecurityChoices& s = draft_.security;
    s.play_sounds = sounds_.get_active();
    s.play_videos = videos_.get_active();
    s.download_images = images_.get_active();
    s.run_activex = activex_run_.get_active();
    s.download_activex = activex_download_.get_active();
    s.run_scripts = scripts_.get_active();
    s.run_java = java_.get_active();
    s.no_authentication_dialogs = silent_.get_active();
    draft_.block_popups = popups_.get_active();
    draft_.block_script_errors = script_errors_.get_active();
    draft_.favorites_order = favorites_order_.get_active();
    draft_.open_last = last_.get_active();
}

}  // namespace pelko
