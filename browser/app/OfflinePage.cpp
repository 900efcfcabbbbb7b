#include "browser/app/OfflinePage.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "foundation/xml/XmlText.h"

namespace pelko {

bool is_network_address(const std::string& uri) {
    const std::size_t colon = uri.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = uri.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    constexpr std::array<std::string_view, 5> kNetwork = {"http", "https", "ftp", "ws", "wss"};
    return std::find(kNetwork.begin(), kNetwork.end(), scheme) != kNetwork.end();
}

std::string offline_page(const std::string& uri) {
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
