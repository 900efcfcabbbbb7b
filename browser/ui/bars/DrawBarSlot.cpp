#include "browser/ui/bars/DrawBarSlot.h"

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
constexpr int kButtonIconSize = 24;

void add_button(Gtk::FlowBox& buttons, const ModeButton& command, bool toggle) {
    Gtk::Button* button = toggle ? Gtk::make_managed<Gtk::ToggleButton>() : Gtk::make_managed<Gtk::Button>();
    // Some themes give only large pictures for these names: the size is fixed here.
    auto* image = Gtk::make_managed<Gtk::Image>();
    image->set_from_icon_name(command.icon, Gtk::ICON_SIZE_LARGE_TOOLBAR);
    image->set_pixel_size(kButtonIconSize);
    button->set_image(*image);
    button->set_relief(Gtk::RELIEF_NONE);
    button->set_focus_on_click(false);
    button->set_tooltip_text(command.tooltip);
    gtk_actionable_set_detailed_action_name(GTK_ACTIONABLE(button->gobj()), command.target);
    buttons.add(*button);
}

}  // namespace

DrawBarSlot::DrawBarSlot() : Gtk::Box(Gtk::ORIENTATION_VERTICAL), panel_area_(Gtk::ORIENTATION_VERTICAL) {
    buttons_.set_selection_mode(Gtk::SELECTION_NONE);
    buttons_.set_min_children_per_line(3);
    buttons_.set_max_children_per_line(3);
    buttons_.set_homogeneous(true);
    for (const ModeButton& mode : kButtons)
        add_button(buttons_, mode, std::string_view(mode.target).starts_with("app.mode"));
    // Last, apart from the modes: moves the bar into a window of its own and back.
    add_button(buttons_, {"app.float-draw-bar", "view-restore", "描画バーを切り離す/元に戻す"}, true);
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
