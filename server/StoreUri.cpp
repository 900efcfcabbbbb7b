/*
 * Classifies a store setting as files or a PostgreSQL URI, and masks the passwords in such URIs
 * for display. The mask copies the scheme, then the user part up to an '@' with everything after
 * its first ':' replaced by "***", then the host and path, then each query parameter, masking the
 * value of any whose decoded name is "password". Text without a recognised scheme is returned
 * unchanged.
 */
#include "server/StoreUri.h"

namespace server {

namespace {

// Both spellings are matched as exact lowercase prefixes.
constexpr std::string_view kSchemes[] = {"postgresql://", "postgres://"};
constexpr std::string_view kMask = "***";

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// libpq decodes %XX in parameter names too: "pass%77ord" is the password.
std::string percent_decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' that has fewer than two characters after it, or that is followed by non-hex
        // digits, is copied as it is. For example, "pass%77ord" decodes to "password".
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hex_value(text[i + 1]), low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::size_t scheme_length(std::string_view text) {
    for (std::string_view scheme : kSchemes)
        if (text.substr(0, scheme.size()) == scheme) return scheme.size();
    return 0;
}

}  // namespace

std::optional<StoreUri> StoreUri::parse(std::string_view text, std::string& error) {
    // Only the exact text "files" is accepted, so "Files" is refused. After a scheme, nothing else
    // is checked.
    if (text == kFiles) return StoreUri{false, std::string(text)};
    if (scheme_length(text) > 0) return StoreUri{true, std::string(text)};
    // Not named back: a mistyped URI may hold a password.
    error = "the store must be 'files' or a postgresql:// (or postgres://) URI";
    return std::nullopt;
}

std::string StoreUri::mask(std::string_view text) {
    std::size_t start = scheme_length(text);
    if (start == 0) return std::string(text);
    std::string out(text.substr(0, start));
    // As libpq reads it: a user part runs to an '@' met before any '/'.
    std::size_t at = text.find_first_of("@/", start);
    std::size_t rest_start = start;
    if (at != std::string_view::npos && text[at] == '@') {
        std::string_view user = text.substr(start, at - start);
        std::size_t colon = user.find(':');
        out += user.substr(0, colon);
        if (colon != std::string_view::npos) {
            out += ':';
            out += kMask;
        }
        // The rest starts at the '@', so the '@' is copied along with the host.
        rest_start = at;
    }
    std::string_view rest = text.substr(rest_start);
    std::size_t query = rest.find('?');
    out += rest.substr(0, query);
    if (query == std::string_view::npos) return out;
    out += '?';
    std::string_view parameters = rest.substr(query + 1);
    for (;;) {
        std::size_t amp = parameters.find('&');
        std::string_view parameter = parameters.substr(0, amp);
        std::size_t equals = parameter.find('=');
        // For example, "?host=h&password=s" becomes "?host=h&password=***". A parameter without an
        // '=' is copied whole.
        if (equals != std::string_view::npos && percent_decoded(parameter.substr(0, equals)) == "password") {
            out += parameter.substr(0, equals + 1);
            out += kMask;
        } else {
            out += parameter;
        }
        if (amp == std::string_view::npos) break;
        out += '&';
        parameters = parameters.substr(amp + 1);
    }
    return out;
}

}  // namespace server
