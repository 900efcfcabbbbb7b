/*
 * Builds and reads the payloads of the notifications that servers send each other on kChannel. A
 * payload is space-separated fields led by one letter. P or Q marks a changed package: committer,
 * time, then the address in hex, or the row id when the address is longer than kMaxCarried. M or N
 * marks a queued message: the recipient in hex, or the row id. parse checks the field count, the
 * numbers and the hex, and answers nullopt on any mismatch.
 */
#include "server/pg/PgNotice.h"

#include <charconv>
#include <vector>

#include "server/pg/PgConnection.h"

namespace server {

namespace {

// The fields of a payload, split at every space (so an empty last field is one).
std::vector<std::string_view> fields_of(std::string_view payload) {
    std::vector<std::string_view> fields;
    for (;;) {
        std::size_t end = payload.find(' ');
        // "M " gives the fields "M" and "", and "P 0 5 ab" gives four.
        fields.push_back(payload.substr(0, end));
        if (end == std::string_view::npos) return fields;
        payload.remove_prefix(end + 1);
    }
}

template <typename Number>
bool number(std::string_view text, Number& value) {
    // More than 20 characters are refused before conversion; from_chars itself rejects overflow
    // and a trailing character.
    if (text.empty() || text.size() > 20) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool hex_bytes(std::string_view text, std::string& bytes) {
    // An odd length or more than kMaxCarried bytes fails, so "0a1" is refused.
    if (text.size() % 2 != 0 || text.size() > 2 * PgNotice::kMaxCarried) return false;
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        auto [end, error] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
        if (error != std::errc() || end != text.data() + i + 2) return false;
        bytes += static_cast<char>(value);
    }
    return true;
}

std::string hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        // Each byte becomes its high nibble then its low one: 0xA5 is written as "a5".
        out += kDigits[c >> 4];
        out += kDigits[c & 0x0F];
    }
    return out;
}

}  // namespace

std::string PgNotice::package_changed(std::string_view address, memo::Time time, std::int64_t row,
                                      std::optional<std::uint32_t> committer) {
    // A missing committer is written as 0, which parse turns back into none.
    const std::string head = " " + std::to_string(committer.value_or(0)) + " " + std::to_string(time) + " ";
    // An address too long to carry is replaced by its row id, for the receiver to read from the
    // table.
    if (address.size() > kMaxCarried) return "Q" + head + std::to_string(row);
    return "P" + head + hex(address);
}

std::string PgNotice::message_queued(std::string_view user, std::int64_t row) {
    if (user.size() > kMaxCarried) return "N " + std::to_string(row);
    return "M " + hex(user);
}

void PgNotice::send(PgConnection& db, const std::string& payload) {
    // synchronous_commit for this transaction only: it stores nothing to wait for.
    db.exec("SELECT set_config('synchronous_commit', 'off', true), pg_notify($1, $2)",
            PgParams().text(kChannel).text(payload));
}

std::optional<PgNotice::Parsed> PgNotice::parse(std::string_view payload) {
    const std::vector<std::string_view> fields = fields_of(payload);
    // fields_of always answers at least one field, so front is valid even for an empty payload.
    const std::string_view kind = fields.front();
    Parsed parsed;
    if (kind == "P" || kind == "Q") {
        std::uint32_t committer = 0;
        if (fields.size() != 4 || !number(fields[1], committer) || !number(fields[2], parsed.time))
            return std::nullopt;
        if (committer != 0) parsed.committer = committer;
        parsed.kind = kind == "P" ? Parsed::Kind::Package : Parsed::Kind::PackageRow;
    } else if (kind == "M" || kind == "N") {
        if (fields.size() != 2) return std::nullopt;
        parsed.kind = kind == "M" ? Parsed::Kind::Message : Parsed::Kind::MessageRow;
    } else {
        return std::nullopt;
    }
    const std::string_view last = fields.back();
    if (parsed.kind == Parsed::Kind::Package || parsed.kind == Parsed::Kind::Message)
        return hex_bytes(last, parsed.name) ? std::optional(parsed) : std::nullopt;
    return number(last, parsed.row) ? std::optional(parsed) : std::nullopt;
}

}  // namespace server
