/*
 * Decides which addresses are blocked while offline and builds the Japanese HTML page shown in
 * their place, with the refused address escaped into it.
 */
#include "browser/app/OfflinePage.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "browser/app/AddressUri.h"
#include "foundation/xml/XmlText.h"

namespace pelko {

bool is_network_address(const std::string& uri) {
    const std::string scheme = uri_scheme(uri);
    // Compared exactly against what uri_scheme returns; any other scheme, including an empty one,
    // counts as not a network address.
    constexpr std::array<std::string_view, 5> kNetwork = {"http", "https", "ftp", "ws", "wss"};
    return std::find(kNetwork.begin(), kNetwork.end(), scheme) != kNetwork.end();
}

std::string offline_page(const std::string& uri) {
    // Escaped before it is spliced between the code tags; the rest of the page is fixed text.
    const std::string address = tarn::xml_escape_attribute(uri);
    return "<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"utf-8\">"
           "<title>オフライン作業中</title>"
           "<style>body{font-family:sans-serif;margin:3em;color:#333}"
           "h1{font-size:1.4em}code{word-break:break-all}</style></head><body>"
           "<h1>オフライン作業中のため、このページは表示できません</h1>"
           "<p><code>" +
           address +
           "</code></p>"
           "<p>ネットワークへの接続はすべて止めています。ローカルのファイルと、すでに表示しているページは"
           "そのまま見られます。</p>"
           "<p>このページを見るには、[ツール] メニューの [オフライン作業] を解除してから、"
           "もう一度開いてください。</p></body></html>";
}

}  // namespace pelko
