// The settings dialog's values: what opening shows, what the buttons do, what OK stores.
#include <gtest/gtest.h>

#include <string_view>

#include "browser/app/StartupDefaults.h"
#include "browser/prefs/SearchEngines.h"
#include "browser/prefs/SettingsDraft.h"
#include "browser/settings/GestureArrows.h"

using namespace pelko;
using Kind = UserAgentChoice::Kind;

namespace {

// The two agent texts differ only in their first word, which is how the Pelko agent is made from
// the engine's.
const std::string kEngineAgent = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)";
const std::string kPelkoAgent = "Pelko/1.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)";

// Settings with each page's fields away from their defaults, including ids that name no function,
// so a round trip that dropped or normalised anything would show.
AppSettings varied() {
    AppSettings s;
    s.memo_folder = "/home/u/memo";
    s.user_agent = "Custom/2.0";
    s.security_flags = 0x40000370;
    s.block_popups = true;
    s.block_script_errors = false;
    s.favorites_order = false;
    s.open_last = false;
    s.proxy_list = {"proxy:8080", "other:3128"};
    s.proxy_login = "login";
    s.proxy_password = "secret";
    s.clear_cookies_at_exit = true;
    s.clear_history_at_exit = true;
    s.clear_temporary_files_at_exit = true;
    s.clear_closed_tabs_at_exit = true;
    // The draft must carry this value through OK unchanged even though it names no function.
    s.rocker_left_right = 99;  // from a hand-edited file
    s.rocker_right_left = 13;
    // The -2 id names no function either.
    s.gestures = {{std::string(kArrowUp), 4}, {std::string(kArrowDown), -2}};
    s.rebuild_gesture_index();
    s.key_assignments = {{"CTRL + W", 0}, {"F5", 4}};
    s.double_buffer = false;
    s.search_template = "https://example.test/?q=";
    s.server_address = "share.example.test";
    s.server_port = 20000;
    s.private_area = {"http://a.test/", "http://b.test/"};
    s.share_position = false;
    s.user_name = "\x82\xA0user";  // Shift_JIS
    s.message_check_seconds = 45;
    return s;
}

TEST(SettingsDraft, OkWithoutChangesKeepsEveryValue) {
    // Both the defaults and the varied settings must come back equal after a draft is opened and
    // applied untouched.
    for (const AppSettings& original : {AppSettings(), varied()}) {
        AppSettings settings = original;
        // The draft copies the settings when built and writes them back only in apply.
        SettingsDraft(settings, kEngineAgent).apply(settings);
        EXPECT_TRUE(settings == original);
    }
}

TEST(SettingsDraft, OkStoresWhatThePagesHoldAndRebuildsTheGestureIndex) {
    AppSettings settings;
    SettingsDraft draft(settings, kEngineAgent);
    draft.security.run_scripts = false;
    draft.block_popups = true;
    draft.server_port = 1234;
    // Clearing the draft's gestures and adding one replaces the whole list when applied.
    draft.gestures.clear();
    ASSERT_TRUE(
        draft.add_gesture(std::string(kArrowRight) + std::string(kArrowDown), TabFunction::CloseTabsRight));
    ASSERT_TRUE(draft.add_key("SHIFT + F5", TabFunction::Refresh));
    draft.add_proxy("host:8080");
    draft.rocker_left_right = 0;
    const AppSettings before = settings;
    draft.apply(settings);
    // Only run_scripts changed, adding its bit 0x80 to the default 0x70.
    EXPECT_EQ(settings.security_flags, 0xF0u) << "scripts off, the rest as default";
    EXPECT_TRUE(settings.block_popups);
    EXPECT_EQ(settings.server_port, 1234);
    EXPECT_EQ(settings.gestures,
              (std::vector<GestureAssignment>{{std::string(kArrowRight) + std::string(kArrowDown), 10}}));
    // apply rebuilds the index, so the new gesture is found at position 0 and the built-in down
    // gesture is gone.
    EXPECT_EQ(settings.gesture_index.find(std::string(kArrowRight) + std::string(kArrowDown)), 0);
    EXPECT_EQ(settings.gesture_index.find(std::string(kArrowDown)), -1) << "the old gestures are gone";
    // Refresh is stored as id 4.
    EXPECT_EQ(settings.key_assignments, (std::vector<KeyAssignment>{{"SHIFT + F5", 4}}));
    EXPECT_EQ(settings.proxy_list, std::vector<std::string>{"host:8080"});
    EXPECT_EQ(settings.rocker_left_right, 0);
    // window_rect belongs to no page, so apply leaves it as it was.
    EXPECT_EQ(settings.window_rect, before.window_rect) << "fields of no page stay";
}

TEST(SettingsDraft, ATypedTemplateEqualToABuiltInOneShowsAsThatEngine) {
    AppSettings settings;
    // The draft shows engine 0 because the template equals that engine's text.
    settings.search_template = std::string(search_engine(0).search_template);  // as start-up leaves it
    SettingsDraft first(settings, kEngineAgent);
    EXPECT_EQ(first.search_engine, 0u);
    EXPECT_EQ(std::string_view(search_engine(0).label), "Google");
    // Choosing no engine keeps the template text, so typing engine 2's template by hand stores
    // exactly that text.
    first.choose_search_engine(std::nullopt);                               // "その他"
    first.search_template = std::string(search_engine(2).search_template);  // typed by hand
    first.apply(settings);

    // On reopening, the stored template matches engine 2, so the draft shows that engine and not
    // その他.
    SettingsDraft second(settings, kEngineAgent);
    EXPECT_EQ(second.search_engine, 2u);
    EXPECT_EQ(std::string_view(search_engine(2).label), "Yahoo!");

    second.choose_search_engine(std::nullopt);
    // Any extra text makes the template match no engine.
    second.search_template = std::string(search_engine(2).search_template) + "&x=1";
    second.apply(settings);
    EXPECT_EQ(SettingsDraft(settings, kEngineAgent).search_engine, std::nullopt) << "shown as その他";
}

TEST(SettingsDraft, TheDefaultTemplateIsTheFirstEngine) {
    // The default template is matched to engine 0 the same way a stored one is.
    EXPECT_EQ(search_engine_of(kDefaultSearchTemplate), 0u);
}

TEST(SettingsDraft, ChoosingAnEngineFillsTheTemplate) {
    AppSettings settings;
    settings.search_template = "https://example.test/?q=";
    SettingsDraft draft(settings, kEngineAgent);
    // The example template matches no built-in engine.
    EXPECT_EQ(draft.search_engine, std::nullopt);
    draft.choose_search_engine(3);
    EXPECT_EQ(draft.search_template, search_engine(3).search_template);
    draft.choose_search_engine(std::nullopt);
    EXPECT_EQ(draft.search_template, search_engine(3).search_template) << "その他 starts from the text shown";
    // An index with no engine behind it leaves the draft on no engine.
    draft.choose_search_engine(17);
    EXPECT_EQ(draft.search_engine, std::nullopt);
}

TEST(SettingsDraft, UserAgentChoices) {
    struct Case {
        std::string stored;
        Kind shown;
        std::string text;
    };
    // An empty stored agent and the engine's own text both show as Engine, the Pelko text shows as
    // Pelko, and anything else shows as Other with the text kept.
    const Case cases[] = {
        {"", Kind::Engine, kEngineAgent},
        {kEngineAgent, Kind::Engine, kEngineAgent},
        {kPelkoAgent, Kind::Pelko, kPelkoAgent},
        {"Custom/2.0", Kind::Other, "Custom/2.0"},
    };
    for (const Case& c : cases) {
        AppSettings settings;
        settings.user_agent = c.stored;
        SettingsDraft draft(settings, kEngineAgent);
        EXPECT_EQ(draft.agent_kind, c.shown) << c.stored;
        EXPECT_EQ(draft.agent_text, c.text) << c.stored;
    }

    AppSettings settings;
    SettingsDraft draft(settings, kEngineAgent);
    // Choosing Pelko fills the text field with the Pelko agent.
    draft.choose_agent(Kind::Pelko);
    EXPECT_EQ(draft.agent_text, kPelkoAgent);
    draft.apply(settings);
    EXPECT_EQ(settings.user_agent, kPelkoAgent);
    draft.choose_agent(Kind::Other);
    draft.agent_text = "Typed/1.0";
    draft.apply(settings);
    EXPECT_EQ(settings.user_agent, "Typed/1.0");
    draft.choose_agent(Kind::Engine);
    EXPECT_EQ(draft.agent_text, kEngineAgent);
    // Although the field shows the engine's text, apply stores an empty agent for Engine.
    draft.apply(settings);
    EXPECT_EQ(settings.user_agent, "") << "the engine's own text follows the engine";
    // pelko_agent replaces everything up to the first space with "Pelko/1.0": the engine text
    // above becomes kPelkoAgent, and a text with no space keeps nothing after the prefix and its
    // space.
    EXPECT_EQ(UserAgentChoice("NoBlank").pelko_agent(), "Pelko/1.0 ");
}

TEST(SettingsDraft, AddRefusesWhatCanNeverRun) {
    AppSettings settings;
    SettingsDraft draft(settings, kEngineAgent);
    const std::size_t gestures = draft.gestures.size();
    // Empty gestures, missing functions, anything but arrow characters and a trailing stray byte
    // are refused and leave the list unchanged.
    EXPECT_FALSE(draft.add_gesture("", TabFunction::Back));
    EXPECT_FALSE(draft.add_gesture(std::string(kArrowUp), std::nullopt));
    EXPECT_FALSE(draft.add_gesture("up", TabFunction::Back)) << "only arrows";
    EXPECT_FALSE(draft.add_gesture(std::string(kArrowUp) + "\x81", TabFunction::Back));
    EXPECT_EQ(draft.gestures.size(), gestures);

    EXPECT_FALSE(draft.add_key("", TabFunction::Back));
    EXPECT_FALSE(draft.add_key("F5", std::nullopt));
    // Empty keys, missing functions, a modifier alone and CTRL + SHIFT + A are refused; only ALT +
    // 7 is accepted.
    EXPECT_FALSE(draft.add_key("CTRL + ", TabFunction::Back)) << "a modifier alone";
    EXPECT_FALSE(draft.add_key("CTRL + SHIFT + A", TabFunction::Back));
    EXPECT_TRUE(draft.add_key("ALT + 7", TabFunction::Back));
    EXPECT_EQ(draft.keys.size(), 1u);

    // An empty proxy is ignored rather than stored.
    draft.add_proxy("");
    EXPECT_TRUE(draft.proxy_list.empty());
}

}  // namespace
