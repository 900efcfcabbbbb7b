// Key assignments: which press runs what, once per press, and the settings dialog's key box.
#include <gtest/gtest.h>

#include <vector>

#include "browser/input/KeyAssignmentMatcher.h"
#include "browser/input/KeyCapture.h"
#include "browser/input/KeyNames.h"
#include "browser/input/KeyPressTracker.h"

using namespace pelko;

namespace {

// The F5 code comes from the name table, so the test doesn't depend on its number.
const std::int32_t F5 = KeyCodeOfName("F5");
const std::int32_t W = 'W';
constexpr KeyModifiers kNone{};
// The field order is ctrl, shift, alt, as the cases below confirm.
constexpr KeyModifiers kCtrl{true, false, false};
constexpr KeyModifiers kShift{false, true, false};
constexpr KeyModifiers kAlt{false, false, true};
constexpr KeyModifiers kCtrlShift{true, true, false};
constexpr KeyModifiers kAll{true, true, true};

std::optional<std::size_t> match(const std::vector<KeyAssignment>& list, std::int32_t key,
                                 KeyModifiers held) {
    return KeyAssignmentMatcher::match(list, key, held);
}

TEST(KeyAssignments, TokenRules) {
    struct Case {
        const char* text;
        std::int32_t key;
        KeyModifiers held;
        bool matches;
    };
    // From the cases, a text matches when, split at plus signs and trimmed, it is either one exact
    // key name, or one modifier name followed by the pressed key with that modifier held. Extra
    // held modifiers don't matter.
    const Case cases[] = {
        {"F5", F5, kNone, true},
        {"F5", F5, kCtrl, true},  // other modifiers held do not matter
        {"F5", W, kNone, false},
        {"CTRL + F5", F5, kCtrl, true},
        {"CTRL + F5", F5, kNone, false},
        {"CTRL + F5", F5, kShift, false},
        {"CTRL+F5", F5, kCtrl, true},  // split at plus signs too
        {"  CTRL  +  F5 ", F5, kCtrl, true},
        {"SHIFT + W", W, kShift, true},
        {"ALT + W", W, kAlt, true},
        {"ALT + W", W, kCtrlShift, false},
        {"CTRL + SHIFT + W", W, kAll, false},  // three tokens never match
        {"CTRL + W + X", W, kAll, false},
        {"META + W", W, kAll, false},  // not a modifier
        {"W + CTRL", W, kCtrl, false},
        {"CTRL", 0xffe3, kCtrl, false},
        {"", W, kNone, false},
        {"+", W, kNone, false},
        {"f5", F5, kNone, false},  // names are exact
        {"CTRL + ", W, kCtrl, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(match({{c.text, 0}}, c.key, c.held).has_value(), c.matches) << '"' << c.text << '"';
}

TEST(KeyAssignments, TheFirstMatchInListOrderWins) {
    // Indexes returned are list positions; with Ctrl held, F5 matches "F5" at 1 before "CTRL + F5"
    // at 2, because extra modifiers are ignored.
    const std::vector<KeyAssignment> list = {{"CTRL + W", 12}, {"F5", 4}, {"CTRL + F5", 0}, {"W", 0}};
    EXPECT_EQ(match(list, F5, kCtrl), 1u) << "F5 comes first in the list";
    EXPECT_EQ(match(list, W, kCtrl), 0u);
    EXPECT_EQ(match(list, W, kNone), 3u);
    EXPECT_EQ(match(list, -1, kNone), std::nullopt);
    // function_for maps the id of the first match, 12 here, to a TabFunction.
    EXPECT_EQ(KeyAssignmentMatcher::function_for(list, W, kCtrl), TabFunction::CloseOtherTabs);
}

TEST(KeyAssignments, AnIdOutsideTheTableRunsNothing) {
    // The first F5 has id 14, which names no function, and function_for doesn't go on to the
    // second F5 with id 4.
    const std::vector<KeyAssignment> list = {{"F5", 14}, {"F5", 4}};
    EXPECT_EQ(KeyAssignmentMatcher::function_for(list, F5, kNone), std::nullopt)
        << "the first match decides, and it names no function";
    EXPECT_EQ(KeyAssignmentMatcher::function_for({{"F5", -3}}, F5, kNone), std::nullopt);
}

TEST(KeyPressTracker, OneRunPerPress) {
    KeyPressTracker keys;
    constexpr std::uint32_t kKey = 71;
    int runs = 0;
    // seen is the key event arriving; handed_back is the same event coming back unused from the
    // page, when the tracker decides whether to run.
    auto seen = [&](std::uint32_t time) { keys.key_down(kKey, time); };
    auto handed_back = [&](std::uint32_t time) {  // the page did not want it
        keys.key_down(kKey, time);
        runs += keys.take(kKey, time) ? 1 : 0;
    };
    seen(1000);
    handed_back(1000);
    EXPECT_EQ(runs, 1);
    // Auto-repeat sends more key_downs with no key_up in between, and none of them run again.
    for (std::uint32_t t = 1500; t < 2000; t += 33) handed_back(t);  // held: auto-repeat
    EXPECT_EQ(runs, 1);
    keys.key_up(kKey);
    seen(2100);
    keys.key_up(kKey);
    handed_back(2100);  // the page answers after the release
    EXPECT_EQ(runs, 2) << "a new press runs again";
    handed_back(2100);
    EXPECT_EQ(runs, 2);
    // The late hand-back at 2100 came after the release, yet the press at 2200 still counts as
    // new.
    seen(2200);
    handed_back(2200);
    EXPECT_EQ(runs, 3) << "a press handed back late does not hold the key down";
    // clear() forgets which keys are down, so the next press runs even without a key_up.
    keys.clear();  // the window lost the keyboard while the key was down
    handed_back(2300);
    EXPECT_EQ(runs, 4);
}

TEST(KeyPressTracker, KeysAreCountedApart) {
    KeyPressTracker keys;
    keys.key_down(10, 100);
    keys.key_down(11, 150);
    EXPECT_TRUE(keys.take(11, 150));
    EXPECT_TRUE(keys.take(10, 100));
    keys.key_down(11, 180);  // repeat of 11
    EXPECT_FALSE(keys.take(11, 180));
    // take() also runs a key whose key_down was never seen, but only once.
    EXPECT_TRUE(keys.take(12, 190)) << "a press that was not seen arriving still runs once";
    EXPECT_FALSE(keys.take(12, 190));
}

TEST(KeyCapture, ModifierPrecedenceIsShiftOverAltOverCtrl) {
    struct Case {
        KeyModifiers held;
        const char* text;
    };
    const Case cases[] = {
        {kNone, "A"},          {kCtrl, "CTRL + A"},       {kAlt, "ALT + A"},
        {kShift, "SHIFT + A"}, {kCtrlShift, "SHIFT + A"}, {{true, false, true}, "ALT + A"},
        {kAll, "SHIFT + A"},
    };
    // A new KeyCapture for each case, so nothing held over from an earlier press changes the text.
    for (const Case& c : cases) {
        KeyCapture capture;
        EXPECT_EQ(capture.press('A', c.held), c.text);
    }
}

TEST(KeyCapture, TheFirstHeldKeyInDigitLetterTableOrderIsShown) {
    KeyCapture capture;
    // press returns the text for the first held key in table order, not for the key just pressed,
    // so releases matter for later checks.
    EXPECT_EQ(capture.press(F5, kNone), "F5");
    EXPECT_EQ(capture.press('Q', kNone), "Q") << "letters come before table names";
    EXPECT_EQ(capture.press('7', kNone), "7");
    capture.release('7');
    capture.release('Q');
    EXPECT_EQ(capture.press(KeyCodeOfName("SPACE"), kCtrl), "CTRL + SPACE")
        << "SPACE comes before F5 in the table";
    capture.release(KeyCodeOfName("SPACE"));
    capture.release(F5);
    // A modifier pressed alone gives its prefix with no key name after it.
    EXPECT_EQ(capture.press(0xffe3, kCtrl), "CTRL + ") << "a modifier alone shows its prefix";
    EXPECT_EQ(capture.press(0xff1b, kNone), "") << "a key without a name shows nothing";
}

}  // namespace
