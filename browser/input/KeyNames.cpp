#include "browser/input/KeyNames.h"

#include <array>

namespace pelko {

namespace {

// X keysyms, fixed by the X protocol (GDK's GDK_KEY_* values are the same numbers).
// clang-format off
constexpr std::array<KeyName, kKeyNameCount> kTable{{
    {"`", 0x0060},  // grave
    {"MINUS", 0x002d},
    {"=", 0x003d},
    {"[", 0x005b},
    {"]", 0x005d},
    {";", 0x003b},
    {"'", 0x0027},
    {",", 0x002c},
    {".", 0x002e},
    {"/", 0x002f},
    {"\\", 0x005c},
    {"BACK", 0xff08},        // BackSpace
    {"TAB", 0xff09},
    {"CLEAR", 0xff0b},
    {"RETURN", 0xff0d},
    {"PAUSE", 0xff13},
    {"CAPITAL", 0xffe5},     // Caps_Lock
    {"KANA", 0xff27},        // Hiragana_Katakana
    {"JUNJA", 0xff38},       // Hangul_Jeonja
    {"FINAL", 0xff33},       // Hangul_End: no Japanese keyboard sends it
    {"CONVERT", 0xff23},     // Henkan
    {"NONCONVERT", 0xff22},  // Muhenkan
    {"ACCEPT", 0xff2b},      // Touroku: no Japanese keyboard sends it
    {"MODECHANGE", 0xff7e},  // Mode_switch
    {"SPACE", 0x0020},
    {"PRIOR", 0xff55},  // Page_Up
    {"NEXT", 0xff56},   // Page_Down
    {"END", 0xff57},
    {"HOME", 0xff50},
    {"LEFT", 0xff51},
    {"UP", 0xff52},
    {"RIGHT", 0xff53},
    {"DOWN", 0xff54},
    {"SELECT", 0xff60},
    {"PRINT", 0xfd1d},     // 3270_PrintScreen: the old print key, absent from PC keyboards
    {"EXECUTE", 0xff62},
    {"SNAPSHOT", 0xff61},  // Print: the Print Screen key
    {"INSERT", 0xff63},
    {"DELETE", 0xffff},
    {"HELP", 0xff6a},
    {"NUMPAD0", 0xffb0},
    {"NUMPAD1", 0xffb1},
    {"NUMPAD2", 0xffb2},
    {"NUMPAD3", 0xffb3},
    {"NUMPAD4", 0xffb4},
    {"NUMPAD5", 0xffb5},
    {"NUMPAD6", 0xffb6},
    {"NUMPAD7", 0xffb7},
    {"NUMPAD8", 0xffb8},
    {"NUMPAD9", 0xffb9},
    {"MULTIPLY", 0xffaa},
    {"ADD", 0xffab},
    {"SEPARATOR", 0xffac},
    {"SUBTRACT", 0xffad},
    {"DECIMAL", 0xffae},
    {"DIVIDE", 0xffaf},
    {"F1", 0xffbe},
    {"F2", 0xffbf},
    {"F3", 0xffc0},
    {"F4", 0xffc1},
    {"F5", 0xffc2},
    {"F6", 0xffc3},
    {"F7", 0xffc4},
    {"F8", 0xffc5},
    {"F9", 0xffc6},
    {"F10", 0xffc7},
    {"F11", 0xffc8},
    {"F12", 0xffc9},
    {"F13", 0xffca},
    {"F14", 0xffcb},
    {"F15", 0xffcc},
    {"F16", 0xffcd},
    {"F17", 0xffce},
    {"F18", 0xffcf},
    {"F19", 0xffd0},
    {"F20", 0xffd1},
    {"F21", 0xffd2},
    {"F22", 0xffd3},
    {"F23", 0xffd4},
    {"F24", 0xffd5},
}};
// clang-format on

bool is_digit_or_capital(std::int32_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

// Keypad keys without Num Lock, and the keypad's Enter, Tab and blank, as the keys they
// copy.
struct KeypadCopy {
    std::uint32_t keypad;
    std::int32_t key;
};
// clang-format off
constexpr KeypadCopy kKeypadCopies[] = {
    {0xff80, 0x0020},  // KP_Space
    {0xff89, 0xff09},  // KP_Tab
    {0xff8d, 0xff0d},  // KP_Enter
    {0xff95, 0xff50},  // KP_Home
    {0xff96, 0xff51},  // KP_Left
    {0xff97, 0xff52},  // KP_Up
    {0xff98, 0xff53},  // KP_Right
    {0xff99, 0xff54},  // KP_Down
    {0xff9a, 0xff55},  // KP_Page_Up
    {0xff9b, 0xff56},  // KP_Page_Down
    {0xff9c, 0xff57},  // KP_End
    {0xff9d, 0xff0b},  // KP_Begin (keypad 5): Clear
    {0xff9e, 0xff63},  // KP_Insert
    {0xff9f, 0xffff},  // KP_Delete
};
// clang-format on

}  // namespace

KeyName key_name_row(std::size_t row) { return kTable[row]; }

std::int32_t KeyCodeOfName(std::string_view name) {
    if (name.size() == 1 && is_digit_or_capital(static_cast<unsigned char>(name[0])))
        return static_cast<unsigned char>(name[0]);
    for (const KeyName& row : kTable)
        if (row.name == name) return row.key;
    return -1;
}

std::string NameOfKeyCode(std::int32_t key) {
    if (is_digit_or_capital(key)) return std::string(1, static_cast<char>(key));
    for (const KeyName& row : kTable)
        if (row.key == key) return std::string(row.name);
    return {};
}

std::int32_t normalized_key(std::uint32_t key_value) {
    if (key_value >= 'a' && key_value <= 'z') return static_cast<std::int32_t>(key_value - 'a' + 'A');
    for (const KeypadCopy& copy : kKeypadCopies)
        if (copy.keypad == key_value) return copy.key;
    return key_value > 0x7fffffff ? -1 : static_cast<std::int32_t>(key_value);
}

}  // namespace pelko
