#pragma once

#include <cstddef>
#include <string>

#include "share/worker/LiveState.h"
#include "share/worker/ShareStatus.h"

namespace share {

// The texts of the status bar's panes and the questions its clicks ask (UTF-8).
namespace status_texts {

inline constexpr char kPrivateArea[] = "プライベートエリア";
inline constexpr char kLocalPage[] = "ローカルページ（共有しない）";
inline constexpr char kLive[] = "共有中（ライブ）";
inline constexpr char kPolling[] = "情報共有待機中（ポーリング）";
inline constexpr char kPrivateAreaQuestion[] = "現在表示しているサイトは情報共有しないようにします。よろしいですか？";
inline constexpr char kWidthQuestion[] =
    "ブラウザのサイズを現在のウインドウサイズにあわせます。\nメモの位置がずれますがよろしいですか？";
inline constexpr char kQuestionTitle[] = "確認";

// The share server's login and certificate (see ShareAccess::Trouble).
inline constexpr char kLoginFailedMessage[] =
    "共有サーバーにログインできませんでした。共有の設定（通信）のユーザーIDとパスワードを確かめてください。";
inline constexpr char kTooManyAttemptsMessage[] =
    "ログインの失敗が続いたため、共有サーバーがしばらくログインを受け付けません。時間をおいてください。";
// A certificate no authority vouches for: the user compares the fingerprint with the one
// the server's administrator gave and accepts it (it is then pinned for the server).
std::string unknown_certificate_question(const std::string& server, const std::string& fingerprint);
// A pinned server shows another certificate: nothing is sent to it.
std::string changed_certificate_message(const std::string& server, const std::string& fingerprint);

// Whether the active page is shared, and why not.
enum class PagePrivacy { Shared, PrivateArea, LocalPage };

// The share pane: a page that is not shared says why, whatever the worker is doing; an idle
// worker says whether changes are heard of at once (live) or by asking (polling).
const char* share_pane(PagePrivacy privacy, ShareStatus status, LiveState live = LiveState::Off);
// How the page's width is decided: free (no memos), free with its memos following their
// words (every object anchored), or locked to the width the memos were drawn at (some
// objects have no anchor).
enum class WidthPane { Free, Anchored, Locked };
// The page-width pane; a locked page says how many objects without an anchor hold it.
std::string width_pane(WidthPane state, std::size_t unanchored);
// The buffering pane.
const char* buffering_pane(bool double_buffered);

}  // namespace status_texts

}  // namespace share
