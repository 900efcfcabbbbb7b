#pragma once

#include <string>

#include "share/worker/ShareStatus.h"

namespace share {

// The texts of the status bar's panes and the questions its clicks ask (UTF-8).
namespace status_texts {

inline constexpr char kPrivateArea[] = "プライベートエリア";
inline constexpr char kPrivateAreaQuestion[] = "現在表示しているサイトは情報共有しないようにします。よろしいですか？";
inline constexpr char kWidthQuestion[] =
    "ブラウザのサイズを現在のウインドウサイズにあわせます。\nメモの位置がずれますがよろしいですか？";
inline constexpr char kQuestionTitle[] = "確認";

// The share pane: the private area wins over what the worker is doing.
const char* share_pane(bool private_area, ShareStatus status);
// The page-width pane: locked while the page's package holds an object.
const char* width_pane(bool page_has_memos);
// The buffering pane.
const char* buffering_pane(bool double_buffered);

}  // namespace status_texts

}  // namespace share
