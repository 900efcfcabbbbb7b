// Assigned keys on a real window: once per press, never while typing into a text box of
// the window or a form field of the page.
#include <set>
#include <string>
#include <utility>

#include "UiFixture.h"
#include "browser/ui/commands/KeyAssignmentInput.h"

namespace {

using namespace ui_testing;

// Key values and times of the presses the system sent.
using PressEvents = std::set<std::pair<guint, guint32>>;

class KeyGui : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        if (IsSkipped()) return;
        settings.key_assignments = {{"F5", 4}, {"W", 0}};
        address_box = Gtk::make_managed<Gtk::Entry>();  // GTK runs only from SetUp on
        tab = &open_tab(address_box);
        ASSERT_TRUE(load(*tab, write_page("form.html", "<p>Form</p><input id=\"field\">")));
        input = std::make_unique<pelko::KeyAssignmentInput>(
            window->gobj(), settings,
            [this](pelko::TabFunction function) { ++runs[static_cast<int>(function)]; });
        // Press events as the system sends them; one handed back by the page is not counted again.
        g_signal_connect(window->gobj(), "key-press-event",
                         G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, gpointer data) {
                             static_cast<PressEvents*>(data)->emplace(event->keyval, event->time);
                             return FALSE;
                         }),
                         &press_events);
        tab->view().widget().grab_focus();
    }

    // Runs a script in the page and waits for its answer (a string).
    std::string script(const std::string& code) {
        struct Call {
            bool done = false;
            std::string value;
        } call;
        webkit_web_view_evaluate_javascript(
            tab->view().native(), code.c_str(), -1, nullptr, nullptr, nullptr,
            [](GObject* view, GAsyncResult* result, gpointer data) {
                auto* c = static_cast<Call*>(data);
                if (JSCValue* value =
                        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) {
                    char* text = jsc_value_to_string(value);
                    c->value = text != nullptr ? text : "";
                    g_free(text);
                    g_object_unref(value);
                }
                c->done = true;
            },
            &call);
        EXPECT_TRUE(wait_until([&] { return call.done; }));
        return call.value;
    }

    int refreshes() const { return runs[4]; }
    int closes() const { return runs[0]; }

    pelko::AppSettings settings;
    Gtk::Entry* address_box = nullptr;
    pelko::BrowserTab* tab = nullptr;
    std::unique_ptr<pelko::KeyAssignmentInput> input;
    int runs[pelko::kTabFunctionCount] = {};
    PressEvents press_events;
    int presses() const { return static_cast<int>(press_events.size()); }
};

TEST_F(KeyGui, AnAssignedKeyRunsOncePerPress) {
    ASSERT_TRUE(xdotool("key F5"));
    ASSERT_TRUE(wait_until([&] { return refreshes() == 1; }));
    // Held down: the system repeats the key's press until its release.
    const int before = presses();
    ASSERT_TRUE(xdotool("keydown F5"));
    ASSERT_TRUE(wait_until([&] { return presses() >= before + 3; })) << "the key repeats";
    ASSERT_TRUE(xdotool("keyup F5 key F5"));
    ASSERT_TRUE(wait_until([&] { return refreshes() == 3; }));
    // Nothing more arrives for the repeats.
    ASSERT_TRUE(xdotool("key W"));
    ASSERT_TRUE(wait_until([&] { return closes() == 1; }));
    EXPECT_EQ(refreshes(), 3);
}

TEST_F(KeyGui, KeysTypedIntoTheAddressBoxRunNothing) {
    address_box->grab_focus();
    const int before = presses();
    ASSERT_TRUE(xdotool("type --delay 20 wow"));
    ASSERT_TRUE(xdotool("key F5"));
    ASSERT_TRUE(wait_until([&] { return presses() >= before + 4; }));
    EXPECT_EQ(address_box->get_text(), "wow");
    // A key that runs, once the page has the focus again, shows the ones before ran nothing.
    tab->view().widget().grab_focus();
    ASSERT_TRUE(xdotool("key W"));
    ASSERT_TRUE(wait_until([&] { return closes() == 1; }));
    EXPECT_EQ(refreshes(), 0);
}

TEST_F(KeyGui, KeysTypedIntoAFormFieldRunNothing) {
    script("document.getElementById('field').focus(); 'ok'");
    ASSERT_TRUE(xdotool("type --delay 20 wow"));
    ASSERT_TRUE(wait_until([&] { return script("document.getElementById('field').value") == "wow"; }));
    script("document.getElementById('field').blur(); 'ok'");
    ASSERT_TRUE(xdotool("key W"));
    ASSERT_TRUE(wait_until([&] { return closes() == 1; })) << "the page hands back the keys it does not want";
}

}  // namespace
