#include "layer/ui/LayerTools.h"

#include "layer/edit/EffectTool.h"
#include "layer/edit/EraseTool.h"
#include "layer/edit/FreehandTool.h"
#include "layer/edit/ObjectProperties.h"
#include "layer/edit/PageLayer.h"
#include "layer/edit/PrimitiveTool.h"
#include "layer/edit/SelectTool.h"
#include "layer/edit/StampTool.h"
#include "layer/edit/TextTool.h"
#include "layer/render/StampFolder.h"
#include "layer/ui/ObjectPropertiesDialog.h"
#include "layer/ui/PageEditingCommand.h"
#include "layer/ui/QuestionDialog.h"
#include "layer/ui/TabLayer.h"

namespace layer {

LayerTools::LayerTools(LayerToolsHost& host, EditModes& modes, ObjectPainter& painter, const StampFolder* stamps)
    : host_(host),
      modes_(modes),
      clipboard_([this] { refresh(); }),
      commands_(static_cast<EditCommandsHost&>(*this), painter) {
    ToolServices& services = *this;
    modes.set_tool(EditMode::Select, std::make_unique<SelectTool>(services, painter));
    modes.set_tool(EditMode::Erase, std::make_unique<EraseTool>(services, painter));
    auto freehand = std::make_unique<FreehandTool>(services, painter);
    auto text = std::make_unique<TextTool>(services, painter);
    auto primitive = std::make_unique<PrimitiveTool>(services, painter);
    auto effect = std::make_unique<EffectTool>(services, painter);
    auto stamp = std::make_unique<StampTool>(services, painter, stamps);
    // Until the user picks one in the stamp panel, the first stamp is the chosen one.
    if (stamps != nullptr && !stamps->names().empty()) stamp->options.name = stamps->names().front();
    panels_ = std::make_unique<OptionPanels>(
        OptionPanels::Tools{*freehand, *stamp, text->options, primitive->options, effect->options}, stamps, nullptr);
    modes.set_tool(EditMode::Freehand, std::move(freehand));
    modes.set_tool(EditMode::Text, std::move(text));
    modes.set_tool(EditMode::Primitive, std::move(primitive));
    modes.set_tool(EditMode::Effect, std::move(effect));
    modes.set_tool(EditMode::Stamp, std::move(stamp));
}

LayerTools::~LayerTools() = default;

std::optional<memo::Point> LayerTools::pointer() const {
    TabLayer* tab = host_.active_tab_layer();
    return tab != nullptr ? tab->pointer() : std::nullopt;
}

PageLayer* LayerTools::active_layer() {
    TabLayer* tab = host_.active_tab_layer();
    return tab != nullptr ? &tab->layer() : nullptr;
}

void LayerTools::switch_mode(EditMode mode) {
    // Through the action, so that its state and every tab's overlay follow.
    if (auto application = Gio::Application::get_default())
        application->activate_action("mode", Glib::Variant<Glib::ustring>::create(std::string(mode_name(mode))));
    else
        modes_.switch_to(mode);
}

void LayerTools::set_cursor(ToolCursor cursor) {
    if (TabLayer* tab = host_.active_tab_layer()) tab->set_cursor(cursor);
}

void LayerTools::edit_text(const TextEditRequest& request, std::function<void(std::optional<std::string>)> done) {
    TabLayer* tab = host_.active_tab_layer();
    if (tab == nullptr) {
        Glib::signal_idle().connect_once([done = std::move(done)] { done(std::nullopt); });
        return;
    }
    if (editing_ != nullptr) editing_->finish(true);
    editing_ = &tab->editor();
    editing_->open(request, std::move(done), [this] { editing_ = nullptr; });
}

void LayerTools::finish_text_edit() {
    if (editing_ != nullptr) editing_->finish(true);
}

void LayerTools::show_message(const std::string& text) {
    Gtk::MessageDialog dialog(text, false, Gtk::MESSAGE_WARNING, Gtk::BUTTONS_OK, true);
    if (Gtk::Window* parent = host_.dialog_parent()) dialog.set_transient_for(*parent);
    dialog.set_title("Pelko");
    host_.run_dialog(dialog);
}

bool LayerTools::ask_yes_no(const std::string& text) {
    QuestionDialog dialog(host_.dialog_parent(), text);
    return host_.run_dialog(dialog) == Gtk::RESPONSE_YES;
}

void LayerTools::object_menu(const ObjectRef& object) {
    // A menu still on the screen is left alone (it holds the pointer, so this does not
    // happen from a click); otherwise the last one goes with its reference.
    if (object_menu_ && object_menu_->get_visible()) return;
    object_menu_ = std::make_unique<Gtk::Menu>();
    auto* item = Gtk::make_managed<Gtk::MenuItem>("プロパティ(_P)", true);
    // The menu has closed when its item is activated, so the dialog may run from here.
    item->signal_activate().connect([this, object] { show_properties(object); });
    object_menu_->append(*item);
    object_menu_->show_all();
    if (TabLayer* tab = host_.active_tab_layer()) object_menu_->set_screen(tab->get_screen());
    // At the pointer of the release that asked for it (the current event).
    object_menu_->popup_at_pointer(nullptr);
}

void LayerTools::show_properties(const ObjectRef& object) {
    PageLayer* page = active_layer();
    const memo::MemoObject* found = page != nullptr ? page->find_object(object) : nullptr;
    if (found == nullptr) return;
    ObjectPropertiesDialog dialog(host_.dialog_parent(), *found, page->user_name());
    if (host_.run_dialog(dialog) != Gtk::RESPONSE_OK) return;
    // The dialog ran a main loop: the tab, its package or the object may be gone or replaced.
    page = active_layer();
    if (page == nullptr) return;
    if (object_properties::set_lock(*page, object, dialog.locked())) refresh();
}

void LayerTools::page_command(EditCommand command) {
    TabLayer* tab = host_.active_tab_layer();
    const char* name = page_editing_command(command);
    if (tab != nullptr && name != nullptr) webkit_web_view_execute_editing_command(tab->web_view(), name);
}

}  // namespace layer
