/*
 * Tests how EditModes moves between Browse and the tool modes. Each tool is attached to the host's
 * active layer and activated, and the previous one is deactivated. Packages are committed only
 * when editing ends, by going to Browse or by EndEditing, and every real mode change is reported
 * to the host.
 */
#include <gtest/gtest.h>

#include "LayerFixture.h"
#include "layer/edit/EditModes.h"

using namespace layer_testing;
using layer::EditMode;

namespace {

// Counts commits and logs reported modes; the active layer can be set to null to act as a window
// with no active tab.
struct ModesHost : layer::EditModesHost {
    layer::PageLayer* layer = nullptr;
    int commits = 0;
    std::vector<EditMode> changes;

    layer::PageLayer* active_layer() override { return layer; }
    void commit_packages() override { ++commits; }
    void mode_changed(EditMode mode) override { changes.push_back(mode); }
};

struct Modes : LayerFixture {
    ModesHost modes_host;
    layer::EditModes modes{modes_host};
    RecordingTool* freehand = nullptr;
    RecordingTool* text = nullptr;

    // set_tool takes the tools, so raw pointers are kept to read their call logs.
    Modes() {
        modes_host.layer = &layer;
        auto a = std::make_unique<RecordingTool>();
        auto b = std::make_unique<RecordingTool>();
        freehand = a.get();
        text = b.get();
        modes.set_tool(EditMode::Freehand, std::move(a));
        modes.set_tool(EditMode::Text, std::move(b));
    }
};

TEST(EditModes, SwitchingToBrowseCommitsAndSwitchingBetweenToolsDoesNot) {
    Modes m;
    m.modes.switch_to(EditMode::Freehand);
    EXPECT_EQ(m.modes.mode(), EditMode::Freehand);
    EXPECT_EQ(m.modes.current_tool(), m.freehand);
    EXPECT_EQ(m.freehand->calls, (std::vector<std::string>{"Attach", "Activate"}));
    EXPECT_EQ(m.freehand->attached, &m.layer);

    // Leaving a tool deactivates it before the next tool is attached and activated.
    m.modes.switch_to(EditMode::Text);
    EXPECT_EQ(m.freehand->calls.back(), "Deactivate");
    EXPECT_EQ(m.text->calls, (std::vector<std::string>{"Attach", "Activate"}));
    EXPECT_EQ(m.modes_host.commits, 0) << "tool to tool keeps the packages as they are";

    m.modes.switch_to(EditMode::Browse);
    EXPECT_EQ(m.text->calls.back(), "Deactivate");
    EXPECT_EQ(m.modes.current_tool(), nullptr);
    EXPECT_EQ(m.modes.mode(), EditMode::Browse);
    EXPECT_EQ(m.modes_host.commits, 1);
    EXPECT_EQ(m.modes_host.changes, (std::vector<EditMode>{EditMode::Freehand, EditMode::Text, EditMode::Browse}));

    // Ending the editing again (a navigation in browse mode) commits again, no mode change.
    m.modes.EndEditing();
    EXPECT_EQ(m.modes_host.commits, 2);
    EXPECT_EQ(m.modes_host.changes.size(), 3u);
}

// A switch is refused without an active layer or without a tool for the mode. The mode stays
// Browse, no tool is touched and no change is reported.
TEST(EditModes, AToolModeNeedsAnActiveTabAndAnInstalledTool) {
    Modes m;
    m.modes_host.layer = nullptr;
    m.modes.switch_to(EditMode::Freehand);
    EXPECT_EQ(m.modes.mode(), EditMode::Browse);
    EXPECT_TRUE(m.freehand->calls.empty());

    m.modes_host.layer = &m.layer;
    m.modes.switch_to(EditMode::Stamp);  // no tool for it
    EXPECT_EQ(m.modes.mode(), EditMode::Browse);
    EXPECT_TRUE(m.modes_host.changes.empty());
}

// Every mode's name maps back to the same mode. Names are lower case and matched exactly, so a
// capitalised or empty name finds nothing.
TEST(EditModes, ModeNamesAreTheActionsStates) {
    for (EditMode mode : layer::kEditModes) EXPECT_EQ(layer::mode_from_name(layer::mode_name(mode)), mode);
    EXPECT_EQ(layer::mode_name(EditMode::Freehand), "freehand");
    EXPECT_EQ(layer::mode_from_name("Freehand"), std::nullopt);
    EXPECT_EQ(layer::mode_from_name(""), std::nullopt);
}

}  // namespace
