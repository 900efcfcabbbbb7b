#include "layer/ui/TabLayer.h"

namespace layer {

TabLayer::TabLayer(WebKitWebView* view, Gtk::Widget& view_widget, LayerHost& host, TileRenderer& renderer)
    : view_widget_(view_widget), documents_(view), layer_(documents_, host, renderer), overlay_(layer_, view, *this) {
    add(view_widget_);
    view_widget_.show();
    add_overlay(overlay_);
    overlay_.show();
    documents_.set_geometry_handler([this] { layer_.geometry_changed(); });
}

TabLayer::~TabLayer() {
    documents_.set_geometry_handler(nullptr);
    // The view belongs to the tab's PageView, which destroys it.
    remove();
}

void TabLayer::set_tool_mode(bool tool) { overlay_.set_taking_input(tool); }

void TabLayer::focus() {
    if (overlay_.taking_input())
        overlay_.grab_focus();
    else
        view_widget_.grab_focus();
}

void TabLayer::repaint_feedback(const std::optional<memo::Rect>& client) {
    if (client)
        overlay_.queue_draw_area(client->left, client->top, client->right - client->left, client->bottom - client->top);
    else
        overlay_.queue_draw();
}

}  // namespace layer
