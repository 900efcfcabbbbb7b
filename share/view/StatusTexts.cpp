/*
 * Picks the status bar's pane texts from the page's privacy, the worker's status, its live state
 * and the width state, and builds the certificate messages. The constant texts are returned as
 * pointers to string literals; only texts that hold a count or a server name are built as strings.
 */
#include "share/view/StatusTexts.h"

namespace share::status_texts {

const char* share_pane(PagePrivacy privacy, ShareStatus status, LiveState live) {
    // Privacy is checked before the status, so a private or local page shows its reason even while
    // the worker is busy.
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
        // Standby falls through to the live state; Off and Connecting both show the plain standby
        // text.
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
            // The count is spliced in as a number, e.g. 3 gives "…アンカーのないメモ 3 件）".
            return "横幅ロック（アンカーのないメモ " + std::to_string(unanchored) + " 件）";
        case WidthPane::Free:
            // Free, and any value outside the enum, reach the plain free text after the switch.
            break;
    }
    return "横幅フリー";
}

const char* buffering_pane(bool double_buffered) { return double_buffered ? "ダブルバッファ" : "シングルバッファ"; }

}  // namespace share::status_texts

namespace share::status_texts {

// The server name and fingerprint are inserted as given, each in its own place in the question.
std::string unknown_certificate_question(const std::string& server, const std::string& fingerprint) {
    return "共有サーバー " + server +
           " の証明書は、信頼された認証局のものではありません。\n\n証明書の指紋（SHA-256）:\n" + fingerprint +
           "\n\nサーバーの管理者に知らされた指紋と同じなら、この証明書を信頼して接続します。よろしいですか？";
}

std::string changed_certificate_message(const std::string& server, const std::string& fingerprint) {
    return "共有サーバー " + server +
           " の証明書が、以前信頼したものと違います。別のコンピューターがなりすましている恐れがあるため、接続"
           "しません。\n\n"
           "新しい証明書の指紋（SHA-256）:\n" +
           fingerprint +
           "\n\nサーバーの管理者が証明書を作り直したのなら、Pelkoのデータフォルダの sharepins.txt "
           "からこのサーバーの行を消してください。";
}

}  // namespace share::status_texts
