/*
 * Supplies the harness the tool tests share: gtest printers for points and rectangles, a
 * FakeToolServices that records each tool request and holds the text editor's callback, a stamp
 * library keyed by name, and ToolFixture. ToolFixture extends LayerFixture with an EditModes
 * holding one tool per mode. Tests switch modes with use(), which also sets host.tool to the
 * current tool, and feed input through press, move, release, drag and double_click, all of which
 * call layer.on_mouse. A mode switch a tool asks for comes back into use() through on_switch, so
 * the fixture follows the tool's choice.
 */
#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LayerFixture.h"
#include "layer/edit/BoxTool.h"
#include "layer/edit/EditModes.h"
#include "layer/edit/EffectTool.h"
#include "layer/edit/EraseTool.h"
#include "layer/edit/FreehandTool.h"
#include "layer/edit/PrimitiveTool.h"
#include "layer/edit/SelectTool.h"
#include "layer/edit/StampTool.h"
#include "layer/edit/TextTool.h"
#include "layer/edit/ToolServices.h"
#include "layer/render/ObjectPainter.h"
#include "memo/Clock.h"

namespace memo {
// These PrintTo overloads let gtest print points and rectangles readably in failure messages. They
// sit in namespace memo so argument-dependent lookup finds them.
inline void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
}
}  // namespace memo

namespace layer_testing {

using layer::EditMode;

// The program around the tools: records what they ask and answers from fields. The text
// editor stays open until the test answers it.
class FakeToolServices : public layer::ToolServices {
public:
    // Runs after the switch is recorded; the fixture sets it to use().
    std::function<void(EditMode)> on_switch;
    std::vector<EditMode> switches;
    std::optional<layer::ToolCursor> cursor;
    std::vector<layer::TextEditRequest> edits;
    // Counts the finish_text_edit calls.
    int finished = 0;
    // What a finish gives the editor's caller (off: the test answers later itself).
    bool confirm_on_finish = false;
    std::string finish_text;
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    // The reply every ask_yes_no gives.
    bool answer = true;
    std::vector<layer::ObjectRef> menus;

    void switch_mode(EditMode mode) override {
        switches.push_back(mode);
        if (on_switch) on_switch(mode);
    }
    void set_cursor(layer::ToolCursor shape) override { cursor = shape; }
    void edit_text(const layer::TextEditRequest& request,
                   std::function<void(std::optional<std::string>)> done) override {
        edits.push_back(request);
        // A new request replaces any callback still pending, so only the latest editor can be
        // answered.
        pending_ = std::move(done);
    }
    void finish_text_edit() override {
        ++finished;
        // The tool's callback then runs before finish_text_edit returns.
        if (confirm_on_finish) answer_editor(finish_text);
    }
    void show_message(const std::string& text) override { messages.push_back(text); }
    bool ask_yes_no(const std::string& text) override {
        questions.push_back(text);
        return answer;
    }
    void object_menu(const layer::ObjectRef& object) override { menus.push_back(object); }

    bool editing() const { return static_cast<bool>(pending_); }
    // The user confirms the editor with `text` (or cancels it with nullopt).
    void answer_editor(std::optional<std::string> text) {
        // The callback is taken out and pending_ is emptied before the call. A callback that opens
        // another editor sets a new pending_, and that new callback is kept instead of being wiped
        // afterwards.
        auto done = std::move(pending_);
        pending_ = nullptr;
        if (done) done(std::move(text));
    }

private:
    std::function<void(std::optional<std::string>)> pending_;
};

// Stamp pictures by name.
class MapStamps : public layer::StampLibrary {
public:
    std::map<std::string, tarn::RasterImage> pictures;
    const tarn::RasterImage* find(const std::string& name) const override {
        auto found = pictures.find(name);
        // An unknown name gives nullptr; the stamp test shows such a name places nothing.
        return found != pictures.end() ? &found->second : nullptr;
    }
};

// The address of the fixture's single page, used as the package key throughout.
inline const std::string kPage = "http://host/page.html";

// Another user's object, locked by its author.
template <typename Object>
std::unique_ptr<Object> locked_by_other(std::unique_ptr<Object> object) {
    // "other" differs from "me", the owner the tests expect on objects the tools create.
    object->set_owner("other");
    object->set_locked(true);
    return object;
}

// A page of one 800 x 600 document at the top-left of the view, with the seven tools in the
// program's edit modes; the clock stands at 5000.
struct ToolFixture : LayerFixture, layer::EditModesHost {
    // The lambda reads now at each call, so setting f.now changes the time that later edits and
    // undos stamp.
    memo::ScopedClock clock{[this] { return now; }};
    memo::Time now = 5000;
    FakeToolServices services;
    MapStamps stamps;
    // The painter and StampTool share one library, so pictures a test adds reach both.
    layer::ObjectPainter painter{&stamps};
    // modes is declared after services and painter, so both exist when tools are installed into
    // it.
    layer::EditModes modes{static_cast<layer::EditModesHost&>(*this)};
    layer::SelectTool* select = nullptr;
    layer::EraseTool* erase = nullptr;
    layer::FreehandTool* freehand = nullptr;
    layer::TextTool* text = nullptr;
    layer::PrimitiveTool* primitive = nullptr;
    layer::StampTool* stamp = nullptr;
    layer::EffectTool* effect = nullptr;
    int commits = 0;

    ToolFixture() {
        // The document is in place and completed before any tool is installed.
        view.top = document(1, kPage, {0, 0, 800, 600});
        layer.document_completed(false);
        select = install<layer::SelectTool>(EditMode::Select);
        erase = install<layer::EraseTool>(EditMode::Erase);
        freehand = install<layer::FreehandTool>(EditMode::Freehand);
        text = install<layer::TextTool>(EditMode::Text);
        primitive = install<layer::PrimitiveTool>(EditMode::Primitive);
        effect = install<layer::EffectTool>(EditMode::Effect);
        // StampTool also needs the library, so it cannot go through install().
        auto stamp_tool = std::make_unique<layer::StampTool>(services, painter, &stamps);
        stamp = stamp_tool.get();
        modes.set_tool(EditMode::Stamp, std::move(stamp_tool));
        // Set last, once every tool is in modes, so a tool's switch request always finds its
        // target.
        services.on_switch = [this](EditMode mode) { use(mode); };
    }

    template <typename Tool>
    Tool* install(EditMode mode) {
        auto tool = std::make_unique<Tool>(services, painter);
        Tool* raw = tool.get();
        modes.set_tool(mode, std::move(tool));
        return raw;
    }

    // layer::EditModesHost
    layer::PageLayer* active_layer() override { return &layer; }
    // Counts commits for the tests to read; no package is written.
    void commit_packages() override { ++commits; }
    void mode_changed(EditMode) override {}

    void use(EditMode mode) {
        modes.switch_to(mode);
        // Keeps host.tool on the current tool after each switch.
        host.tool = modes.current_tool();
    }

    bool mouse(layer::MouseAction action, layer::MouseButton button, memo::Point p, std::uint32_t flags = 0) {
        return layer.on_mouse({action, button, flags, p});
    }
    bool press(memo::Point p, std::uint32_t flags = 0) {
        return mouse(layer::MouseAction::Press, layer::MouseButton::Left, p, flags);
    }
    // A move defaults to the left button held, as in a left drag.
    bool move(memo::Point p, std::uint32_t flags = layer::kLeftHeld) {
        return mouse(layer::MouseAction::Move, layer::MouseButton::None, p, flags);
    }
    bool release(memo::Point p, std::uint32_t flags = 0) {
        return mouse(layer::MouseAction::Release, layer::MouseButton::Left, p, flags);
    }
    // A left drag through the points: press at the first, moves, release at the last.
    void drag(const std::vector<memo::Point>& points, std::uint32_t flags = 0) {
        press(points.front(), flags);
        // Each move carries kLeftHeld on top of the flags, while press and release get the flags
        // alone.
        for (std::size_t i = 1; i < points.size(); ++i) move(points[i], flags | layer::kLeftHeld);
        release(points.back(), flags);
    }
    // The second click of a double click: press, the double click, release.
    void double_click(memo::Point p) {
        // The order a double click arrives in: press, DoubleClick, release.
        press(p);
        mouse(layer::MouseAction::DoubleClick, layer::MouseButton::Left, p);
        release(p);
    }

    memo::MemoPackage* page_package() { return store.package_for(kPage, false); }
    std::size_t object_count() {
        memo::MemoPackage* p = page_package();
        // A page with no package yet counts as 0 objects.
        return p != nullptr ? p->object_count() : 0;
    }
    // There is no null check; tests call it only once objects exist.
    memo::MemoObject* object(std::size_t index) { return page_package()->object_at(index); }
    template <typename Kind>
    const Kind& object_as(std::size_t index) {
        // The cast is unchecked, so callers must know the object's type.
        return static_cast<const Kind&>(*object(index));
    }
};

}  // namespace layer_testing
