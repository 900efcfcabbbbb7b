#include "browser/ui/DrawBarSlot.h"

namespace pelko {

namespace {

struct ModeButton {
    const char* target;
    const char* icon;
    const char* tooltip;
};

// Top to bottom, as the bar has always had them.
constexpr ModeButton kButtons[] = {
    {"app.mode::browse", "input-mouse", "WEBページを閲覧するモードにします"},
    {"app.mode::select", "edit-select-all", "領域やPelkoのオブジェクトを選択/編集するモードです"},
    {"app.mode::erase", "edit-clear", "ドラッグでPelkoのオブジェクトを消去するモードです"},
    {"app.mode::freehand", "document-edit", "ページにフリーハンドでメモを描くモードにします"},
    {"app.mode::stamp", "emblem-favorite", "クリックでスタンプを貼り付けていくモードです"},
    {"app.mode::text", "insert-text", "ドラッグしたエリアにテキストを入力できるモードです"},
    {"app.mode::primitive", "media-playback-stop", "基本的な図形を作成するモードです"},
    {"app.mode::effect", "applications-graphics", "モザイクなどの特殊効果を入れるモードです"},
    {"app.clear-memos", "edit-clear-all", "現在表示しているページのメモを全て消去します"},
};

constexpr int kPanelWidth = 120;

}  // namespace

DrawBarSlot::DrawBarSlot() : Gtk::Box(Gtk::ORIENTATION_VERTICAL), panel_area_(Gtk::ORIENTATION_VERTICAL) {
    gtk_orientable_set_orientation(GTK_ORIENTABLE(buttons_.gobj()), GTK_ORIENTATION_VERTICAL);
    buttons_.set_toolbar_style(Gtk::TOOLBAR_ICONS);
    buttons_.set_icon_size(Gtk::ICON_SIZE_LARGE_TOOLBAR);
    for (const ModeButton& mode : kButtons) {
        Gtk::ToolButton* button = std::string_view(mode.target).starts_with("app.mode")
                                      ? Gtk::make_managed<Gtk::ToggleToolButton>()
                                      : Gtk::make_managed<Gtk::ToolButton>();
        button->set_icon_name(mode.icon);
        button->set_tooltip_text(mode.tooltip);
        gtk_actionable_set_detailed_action_name(GTK_ACTIONABLE(button->gobj()), mode.target);
        buttons_.append(*button);
    }
    // Last, apart from the modes: moves the bar into a window of its own and back.
    buttons_.append(*Gtk::make_managed<Gtk::SeparatorToolItem>());
    auto* floating = Gtk::make_managed<Gtk::ToggleToolButton>();
    floating->set_icon_name("view-restore");
    floating->set_tooltip_text("描画バーを切り離す/元に戻す");
    gtk_actionable_set_action_name(GTK_ACTIONABLE(floating->gobj()), "app.float-draw-bar");
    buttons_.append(*floating);
    pack_start(buttons_, Gtk::PACK_SHRINK);
    pack_start(panel_area_, Gtk::PACK_EXPAND_WIDGET);
    show_all_children();
}

void DrawBarSlot::set_panel(Gtk::Widget* panel) {
    for (Gtk::Widget* child : panel_area_.get_children()) panel_area_.remove(*child);
    if (panel == nullptr) return;
    // Panels are laid out for this width, and the bar keeps it: a scrolled window asks only
    // for the panel's smallest width, not for what its longest entries would like.
    panel->set_size_request(kPanelWidth, -1);
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller->add(*Gtk::manage(panel));
    panel_area_.pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
    scroller->show();
    panel->show();
}

}  // namespace pelko
