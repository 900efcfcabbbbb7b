/*
 * Turns what is known of a connection into an access decision, and supplies the refusal texts and
 * two address helpers for the loopback test and the log.
 */
#include "server/AccessPolicy.h"

#include <arpa/inet.h>

#include "foundation/util/ShiftJis.h"

namespace server {

Access access_of(const AccessFacts& facts) {
    // The TLS rule is checked first, so even an account holder on a plain connection from another
    // machine is refused. Accounts come before protected mode, so protected mode refuses nobody
    // once accounts exist. For example, not loopback, accounts, not authenticated and TLS off
    // gives NeedsLogin.
    if (facts.tls_on && !facts.tls && !facts.loopback && !facts.plain_everywhere) return Access::RefusedPlain;
    if (facts.accounts) return facts.authenticated ? Access::Open : Access::NeedsLogin;
    if (!facts.loopback && facts.protected_mode) return Access::RefusedProtected;
    return Access::Open;
}

bool is_loopback(const sockaddr_in& address) { return (ntohl(address.sin_addr.s_addr) >> 24) == 127; }

std::string dotted(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &address.sin_addr, text, sizeof text) == nullptr) return "?";
    return text;
}

std::string refusal_reason(Access access) {
    switch (access) {
        case Access::RefusedProtected:
            return tarn::sjis_literal(
                "この共有サーバーは保護モードのため、サーバーと同じコンピューターからの接続だけを"
                "受け付けています。サーバーの管理者にアカウントを作ってもらってください。");
        case Access::NeedsLogin:
            return tarn::sjis_literal(
                "この共有サーバーを使うにはログインが必要です。共有の設定でユーザー名とパスワードを"
                "入れてください。");
        case Access::RefusedPlain:
            return tarn::sjis_literal(
                "この共有サーバーは暗号化した接続だけを受け付けます。共有の設定で「暗号化（TLS）」に"
                "チェックを入れてください。");
        case Access::Open:
            break;
    }
    // Open has no reason, so it gets an empty string.
    return {};
}

std::string token_refusal_reason() {
    return tarn::sjis_literal("ログインの期限が切れたか、取り消されました。もう一度ログインしてください。");
}

}  // namespace server
