/*
 * Turns stored function ids into TabFunction values and gives each function its dialog name and
 * action name from one table indexed by the enum's number.
 */
#include "browser/input/TabFunction.h"

#include <array>

namespace pelko {

namespace {

struct FunctionText {
    std::string_view name;
    std::string_view action;
};

// Rows are in TabFunction order: row n belongs to the function numbered n, so reordering either
// one breaks both name lookups.
constexpr std::array<FunctionText, kTabFunctionCount> kFunctions{{
    {"現在のページを閉じる", "close-tab"},
    {"前のページに戻ります", "back"},
    {"次のページに進みます", "forward"},
    {"上のサイトへ", "up-one-level"},
    {"現在のページのコンテンツを最新の状態に更新します", "refresh"},
    {"ホームページに戻ります", "home"},
    {"メモを添付したメールの作成", "mail-with-memo"},
    {"メモと一緒にサイトを印刷します", "print-with-memo"},
    {"矩形選択範囲のみを印刷します", "print-selection"},
    {"サーバのディレクトリ構成のままページをバックアップ", "page-backup"},
    {"右側のタブを全て閉じる", "close-right"},
    {"左側のタブを全て閉じる", "close-left"},
    {"このタブ以外を全て閉じる", "close-others"},
    {"選択部のURLをクリップボードにコピー", "copy-link-addresses"},
}};

}  // namespace

std::optional<TabFunction> tab_function_of(std::int32_t id) {
    if (id < 0 || id >= kTabFunctionCount) return std::nullopt;
    return static_cast<TabFunction>(id);
}

std::string_view tab_function_name(TabFunction function) {
    // No range check here: the value must come from tab_function_of or be an enumerator.
    return kFunctions[static_cast<std::size_t>(function)].name;
}

std::string_view tab_function_action(TabFunction function) {
    return kFunctions[static_cast<std::size_t>(function)].action;
}

}  // namespace pelko
