#include "share/view/StatusTexts.h"

namespace share::status_texts {

const char* share_pane(PagePrivacy privacy, ShareStatus status, LiveState live) {
    if (privacy == PagePrivacy::PrivateArea) return kPrivateArea;
    if (privacy == PagePrivacy::LocalPage) return kLocalPage;
    switch (status) {
        case ShareStatus::Searching:
            return "検索中・・・";
        case ShareStatus::Downloading:
            return "ダウンロード中・・・";
        case ShareStatus::Committing:
            return "コミット中・・・";
        case ShareStatus::Deleting:
            return "削除中・・・・";
        case ShareStatus::Standby:
            break;
    }
    if (live == LiveState::Live) return kLive;
    if (live == LiveState::Polling) return kPolling;
    return "情報共有待機中";
}

std::string width_pane(WidthPane state, std::size_t unanchored) {
    switch (state) {
        case WidthPane::Anchored:
            return "横幅フリー（メモは文字に追従）";
        case WidthPane::Locked:
            return "横幅ロック（アンカーのないメモ " + std::to_string(unanchored) + " 件）";
        case WidthPane::Free:
            break;
    }
    return "横幅フリー";
}

const char* buffering_pane(bool double_buffered) { return double_buffered ? "ダブルバッファ" : "シングルバッファ"; }

}  // namespace share::status_texts
