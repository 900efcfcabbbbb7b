// Gestures and rocker clicks on a real page: the input a user gives goes through the X
// server, the engine and our reader of the page's events.
#include <string>
#include <vector>

#include "UiFixture.h"
#include "browser/ui/commands/PageGestureInput.h"
#include "browser/ui/commands/TabFunctionRunner.h"

namespace {

using namespace ui_testing;

class GestureGui : public UiFixture {
protected:
    // A tab that went from page a to page b, with the reader on its page.
    void SetUp() override {
        UiFixture::SetUp();
        if (IsSkipped()) return;
        a = write_page("a.html", "<p>Page A</p>");
        b = write_page("b.html", "<p>Page B</p>");
        tab = &open_tab();
        input = pelko::PageGestureInput::attach(
            GTK_WIDGET(tab->gobj()), tab->view().native(), settings, [this](pelko::TabFunction function) {
                ran.push_back(function);
                pelko::TabFunctionRunner::Strip strip;
                strip.tabs = [this] { return std::vector<pelko::BrowserTab*>{tab}; };
                pelko::TabFunctionRunner(*tab, strip).RunFunction(function);
            });
        ASSERT_TRUE(load(*tab, a));
        ASSERT_TRUE(load(*tab, b));
        int x = 0, y = 0;
        screen_point(tab->view().widget(), 350, 200, x, y);
        centre = std::to_string(x) + " " + std::to_string(y);
        left_of_centre = [x, y](int dx) { return std::to_string(x - dx) + " " + std::to_string(y); };
    }

    bool shows(const std::string& address) {
        return wait_until([&] { return !completed.empty() && completed.back() == address; }, kLoadLimit);
    }

    pelko::AppSettings settings;  // the built-in gestures and rocker functions
    std::string a, b, centre;
    std::function<std::string(int)> left_of_centre;
    pelko::BrowserTab* tab = nullptr;
    pelko::PageGestureInput* input = nullptr;
    std::vector<pelko::TabFunction> ran;
};

using pelko::PageGestureInput;

TEST_F(GestureGui, ARightButtonDragToTheLeftGoesBack) {
    ASSERT_TRUE(xdotool("mousemove --sync " + centre + " mousedown 3 mousemove --sync " + left_of_centre(40) +
                        " mousemove --sync " + left_of_centre(80) + " mousemove --sync " +
                        left_of_centre(120) + " mouseup 3"));
    EXPECT_TRUE(shows(a));
    EXPECT_EQ(ran, std::vector<pelko::TabFunction>{pelko::TabFunction::Back});
    EXPECT_FALSE(menu_shown()) << "a gesture opens no context menu";
}

TEST_F(GestureGui, ARockerClickGoesForward) {
    ASSERT_TRUE(xdotool("mousemove --sync " + centre + " mousedown 3 mousemove --sync " + left_of_centre(60) +
                        " mouseup 3"));
    ASSERT_TRUE(shows(a));
    // Left held, right clicked: forward.
    ASSERT_TRUE(xdotool("mousedown 1 click 3 mouseup 1"));
    EXPECT_TRUE(shows(b));
    EXPECT_EQ(ran, (std::vector<pelko::TabFunction>{pelko::TabFunction::Back, pelko::TabFunction::Forward}));
    // The rocker click swallowed its own release only: a plain right click gets its menu.
    ASSERT_TRUE(xdotool("click 3"));
    EXPECT_TRUE(wait_until(menu_shown));
    xdotool("key Escape");
}

TEST_F(GestureGui, APlainRightClickStillOpensTheContextMenu) {
    ASSERT_TRUE(xdotool("mousemove --sync " + centre + " click 3"));
    EXPECT_TRUE(wait_until(menu_shown));
    EXPECT_TRUE(ran.empty());
    xdotool("key Escape");
    EXPECT_TRUE(wait_until([] { return !menu_shown(); }));
}

}  // namespace
