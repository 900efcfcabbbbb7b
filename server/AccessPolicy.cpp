#include "server/AccessPolicy.h"

#include <arpa/inet.h>

#include "foundation/util/ShiftJis.h"

namespace server {

Access access_of(const AccessFacts& facts) {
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
                "この共有サーバーは保護モードのため、サーバーと同じコンピューターからの接続だけを受け付けてい"
                "ます。"
                "サーバーの管理者にアカウントを作ってもらってください。");
        case Access::Open:
            break;
    }
    return {};
}

}  // namespace server
