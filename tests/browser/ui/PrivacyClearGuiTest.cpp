// Privacy clearing: the dialog reports done only when the engine has finished, and the
// clearing routine answers once, whether the engine or the limit comes first.
#include "UiFixture.h"
#include "browser/ui/commands/PrivacyClearer.h"
#include "browser/ui/dialogs/PrivacyClearDialog.h"

namespace {

using namespace ui_testing;
using pelko::PrivacyChoices;

using PrivacyClearGui = UiFixture;

TEST_F(PrivacyClearGui, TheDialogWaitsForTheClearingToFinish) {
    pelko::PrivacyClearDialog dialog(nullptr);
    dialog.show();
    std::function<void()> finish;
    bool sensitive_while_clearing = true;
    // The engine answers later, from the main loop.
    Glib::signal_timeout().connect_once(
        [&] {
            sensitive_while_clearing = dialog.get_sensitive();
            if (finish) finish();
        },
        300);
    bool returned_early = false;
    dialog.clear_and_wait([&](const PrivacyChoices&, std::function<void()> done) {
        finish = std::move(done);
        returned_early = !dialog.clearing();
    });
    EXPECT_FALSE(returned_early);
    EXPECT_FALSE(sensitive_while_clearing) << "the dialog cannot be used meanwhile";
    EXPECT_FALSE(dialog.clearing());
    EXPECT_TRUE(dialog.get_sensitive());
}

TEST_F(PrivacyClearGui, OurListsAreEmptiedAndTheEngineIsWaitedFor) {
    int history = 0, closed = 0, done = 0;
    pelko::PrivacyClearer clearer(*engine, {[&] { ++history; }, [&] { ++closed; }});
    clearer.clear({true, true, true, false}, 20'000, [&] { ++done; });
    EXPECT_EQ(history, 1);
    EXPECT_EQ(closed, 0) << "not chosen";
    EXPECT_EQ(done, 0) << "the engine answers from the main loop";
    ASSERT_TRUE(wait_until([&] { return done > 0; }));
    // The limit passes later and finds the clearing finished.
    clearer.clear({false, false, false, true}, 50, [&] { ++done; });
    EXPECT_TRUE(wait_until([&] { return done == 2; }));
    EXPECT_EQ(closed, 1);
    bool more = false;
    Glib::signal_timeout().connect_once([&] { more = true; }, 200);
    ASSERT_TRUE(wait_until([&] { return more; }));
    EXPECT_EQ(done, 2) << "each clearing answers once";
}

}  // namespace
