/*
 * Reads and writes the server's settings file as XML. Loading walks the children of the root
 * element, matches each element name to a field and parses its "value" attribute; elements it does
 * not know are ignored. Numbers are read as a decimal prefix: limits outside their range take
 * their defaults, and the other integers are saturated into the int range. Saving writes a whole
 * new file through an atomic stream, always with the first four settings and the rest only when
 * they differ from their defaults. Paths are converted between Shift_JIS in the file and UTF-8 in
 * memory.
 */
#include "server/ServerSettings.h"

#include <cctype>

#include "foundation/stream/AtomicFileStream.h"
#include "foundation/stream/IOException.h"
#include "foundation/util/Integer.h"
#include "foundation/util/ShiftJis.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlText.h"
#include "server/StoreUri.h"

namespace server {

namespace {
// Decimal prefix of a text, 0 for none, as the file's numbers have always been read.
long long decimal_prefix(const std::string& text) { return tarn::leading_integer(text).value_or(0); }

// A setting of the server's limits: its default unless within [1, max].
int limit_or_default(const std::string& text, int max, int fallback) {
    // For example, with max 65536 and fallback 1024: "5000" gives 5000, while "0", "70000" and a
    // text without digits all give 1024. Because max is an int, the cast after the range check
    // cannot overflow.
    long long value = decimal_prefix(text);
    return value >= 1 && value <= max ? static_cast<int>(value) : fallback;
}

// Only the case of `text` is folded, so `word` must be lowercase. A match needs both strings to
// end together: "onx" against "on" stops with i at 2 of 3 and fails, and an empty text fails
// because word[0] is not the terminator.
bool equal_without_case(const std::string& text, const char* word) {
    std::size_t i = 0;
    for (; i < text.size() && word[i] != '\0'; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
    return i == text.size() && word[i] == '\0';
}

// Saturates rather than wraps, so a port written as "99999999999" becomes 2147483647. The lower
// bound is spelled -0x7FFFFFFF - 1 because 0x80000000 is not an int literal.
int clamp_int(long long value) { return static_cast<int>(tarn::clamp_to(value, -0x7FFFFFFF - 1, 0x7FFFFFFF)); }
}  // namespace

// No word is in both lists, so their order does not matter. Surrounding spaces are not trimmed: "
// on" gives nullopt.
std::optional<bool> switch_value(const std::string& text) {
    for (const char* word : {"on", "yes", "true", "1"})
        if (equal_without_case(text, word)) return true;
    for (const char* word : {"off", "no", "false", "0"})
        if (equal_without_case(text, word)) return false;
    return std::nullopt;
}

// Each matching element overwrites its field, so when an element is repeated the last one wins.
// The port, cache_time and keep_msg fields take any int, with no range check and no default.
bool load_server_settings(const std::string& path, ServerSettings& settings) {
    tarn::XmlDocument document;
    if (!document.load(path)) return false;
    for (tarn::XmlNode node = document.root().first_child(); node; node = node.next_sibling()) {
        std::string value = node.attribute("value");
        if (node.name_is("port"))
            settings.port = clamp_int(decimal_prefix(value));
        else if (node.name_is("cache_time"))
            settings.cache_time = clamp_int(decimal_prefix(value));
        else if (node.name_is("cache_path"))
            settings.cache_path = tarn::to_utf8(value);  // the file holds Shift_JIS
        else if (node.name_is("keep_msg"))
            settings.keep_msg = clamp_int(decimal_prefix(value));
        else if (node.name_is("max_request")) {
            // Unlike the other limits, zero, a negative number or no number leaves the field as it
            // was instead of resetting it to the default.
            long long limit = decimal_prefix(value);
            if (limit > 0) settings.max_request = static_cast<std::uint64_t>(limit);
        } else if (node.name_is("max_connections"))
            settings.max_connections = limit_or_default(value, ServerSettings::kMaxMaxConnections,
                                                        ServerSettings::kDefaultMaxConnections);
        else if (node.name_is("request_timeout"))
            settings.request_timeout = limit_or_default(value, ServerSettings::kMaxRequestTimeout,
                                                        ServerSettings::kDefaultRequestTimeout);
        else if (node.name_is("max_subscribers"))
            settings.max_subscribers = limit_or_default(value, ServerSettings::kMaxMaxSubscribers,
                                                        ServerSettings::kDefaultMaxSubscribers);
        else if (node.name_is("max_subscribed_addresses"))
            settings.max_subscribed_addresses =
                limit_or_default(value, ServerSettings::kMaxMaxSubscribedAddresses,
                                 ServerSettings::kDefaultMaxSubscribedAddresses);
        else if (node.name_is("heartbeat"))
            settings.heartbeat = limit_or_default(value, ServerSettings::kMaxRequestTimeout,
                                                  ServerSettings::kDefaultHeartbeat);
        else if (node.name_is("stall_timeout"))
            settings.stall_timeout = limit_or_default(value, ServerSettings::kMaxRequestTimeout,
                                                      ServerSettings::kDefaultStallTimeout);
        else if (node.name_is("store"))
            settings.store = value;  // a URI: ASCII, percent-encoded
        else if (node.name_is("store_pool"))
            settings.store_pool =
                limit_or_default(value, ServerSettings::kMaxStorePool, ServerSettings::kDefaultStorePool);
        else if (node.name_is("token_days"))
            settings.token_days =
                limit_or_default(value, ServerSettings::kMaxTokenDays, ServerSettings::kDefaultTokenDays);
        else if (node.name_is("tls_cert"))
            settings.tls_cert = tarn::to_utf8(value);
        else if (node.name_is("tls_key"))
            settings.tls_key = tarn::to_utf8(value);
        else if (node.name_is("allow_plain"))
            settings.allow_plain = switch_value(value).value_or(false);
        else if (node.name_is("protected_mode"))
            // Anything but a plain "off" keeps the server protected.
            settings.protected_mode = switch_value(value).value_or(true);
    }
    // Returns true even when the root element holds no known element.
    return true;
}

// An IOException from opening, writing or committing the file is turned into false.
bool save_server_settings(const std::string& path, const ServerSettings& settings) {
    try {
        // A store URI may hold a password: only the owner reads the file then.
        const bool secret = StoreUri::mask(settings.store) != settings.store;
        // mask changes the text exactly when it finds a password, so "files" or a URI without a
        // password gets mode 0644.
        tarn::AtomicFileStream file(path, secret ? 0600 : 0644);
        file.set_text_mode(true);
        // The header declares Shift_JIS, which is why the path fields go through to_sjis before
        // escaping. The store URI is only escaped.
        file << "<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>\r\n"
             << "<vantord>\r\n"
             << "\t<port value=\"" << static_cast<std::int32_t>(settings.port) << "\"/>\r\n"
             << "\t<cache_time value=\"" << static_cast<std::int32_t>(settings.cache_time) << "\"/>\r\n"
             << "\t<cache_path value=\"" << tarn::xml_escape_attribute(tarn::to_sjis(settings.cache_path)) << "\"/>\r\n"
             << "\t<keep_msg value=\"" << static_cast<std::int32_t>(settings.keep_msg) << "\"/>\r\n";
        // Written only when changed, so the usual file keeps its four settings.
        if (settings.max_request != ServerSettings::kDefaultMaxRequest)
            file << "\t<max_request value=\"" << static_cast<std::uint64_t>(settings.max_request) << "\"/>\r\n";
        if (settings.max_connections != ServerSettings::kDefaultMaxConnections)
            file << "\t<max_connections value=\"" << static_cast<std::int32_t>(settings.max_connections) << "\"/>\r\n";
        if (settings.request_timeout != ServerSettings::kDefaultRequestTimeout)
            file << "\t<request_timeout value=\"" << static_cast<std::int32_t>(settings.request_timeout) << "\"/>\r\n";
        // Writes an element only when its value differs from its default: a heartbeat of 30 is
        // left out, and 45 is written as <heartbeat value="45"/>.
        auto limit = [&file](const char* name, int value, int fallback) {
            if (value != fallback)
                file << "\t<" << name << " value=\"" << static_cast<std::int32_t>(value) << "\"/>\r\n";
        };
        limit("max_subscribers", settings.max_subscribers, ServerSettings::kDefaultMaxSubscribers);
        limit("max_subscribed_addresses", settings.max_subscribed_addresses,
              ServerSettings::kDefaultMaxSubscribedAddresses);
        limit("heartbeat", settings.heartbeat, ServerSettings::kDefaultHeartbeat);
        limit("stall_timeout", settings.stall_timeout, ServerSettings::kDefaultStallTimeout);
        // The comparison is against a default-constructed ServerSettings, so a store of "files" is
        // left out.
        if (settings.store != ServerSettings{}.store)
            file << "\t<store value=\"" << tarn::xml_escape_attribute(settings.store) << "\"/>\r\n";
        limit("store_pool", settings.store_pool, ServerSettings::kDefaultStorePool);
        // The element is written only when the setting is off, as "off", which switch_value reads
        // back as false.
        if (!settings.protected_mode) file << "\t<protected_mode value=\"off\"/>\r\n";
        limit("token_days", settings.token_days, ServerSettings::kDefaultTokenDays);
        // Pairs each element name with a pointer to its field so that one loop writes both. An
        // empty path is left out.
        for (const auto& [name, file_path] :
             {std::pair{"tls_cert", &settings.tls_cert}, {"tls_key", &settings.tls_key}})
            if (!file_path->empty())
                file << "\t<" << name << " value=\"" << tarn::xml_escape_attribute(tarn::to_sjis(*file_path))
                     << "\"/>\r\n";
        if (settings.allow_plain) file << "\t<allow_plain value=\"on\"/>\r\n";
        file << "</vantord>\r\n";
        // Returns the result of commit, so a commit that fails also gives false.
        return file.commit();
    } catch (const tarn::IOException&) {
        return false;
    }
}

}  // namespace server
