#include "server/pg/PgConnectParams.h"

#include <libpq-fe.h>

#include <memory>

namespace server {

namespace {
struct OptionsFree {
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};
struct MessageFree {
    void operator()(char* message) const { PQfreemem(message); }
};
}  // namespace

std::optional<PgConnectParams> PgConnectParams::parse(const StoreUri& uri, std::string& error) {
    PgConnectParams params;
    params.shown_ = uri.masked();
    char* raw_message = nullptr;
    std::unique_ptr<PQconninfoOption, OptionsFree> options(PQconninfoParse(uri.text.c_str(), &raw_message));
    std::unique_ptr<char, MessageFree> message(raw_message);
    if (!options) {
        // libpq's reason may quote a piece of the URI, the password included: not shown.
        error = "the store " + params.shown_ + " is no PostgreSQL connection URI libpq can read";
        return std::nullopt;
    }
    const std::pair<const char*, const char*> defaults[] = {
        {"connect_timeout", kConnectTimeout}, {"application_name", "vantord"}, {"keepalives_idle", "30"},
        {"keepalives_interval", "10"},        {"keepalives_count", "3"},
        // A database host that vanishes without a word (no reset) fails a request in
        // flight after 10 s instead of the system's quarter of an hour.
        {"tcp_user_timeout", "10000"},
    };
    for (const auto& [keyword, value] : defaults) params.set(keyword, value);
    for (PQconninfoOption* option = options.get(); option->keyword != nullptr; ++option)
        if (option->val != nullptr) params.set(option->keyword, option->val);
    // Addresses and names travel as bytea; the search key is UTF-8 text.
    params.set("client_encoding", "UTF8");
    return params;
}

void PgConnectParams::set(const std::string& keyword, const std::string& value) {
    for (auto& [known, known_value] : parameters_)
        if (known == keyword) {
            known_value = value;
            return;
        }
    parameters_.emplace_back(keyword, value);
}

std::vector<const char*> PgConnectParams::keywords() const {
    std::vector<const char*> out;
    for (const auto& parameter : parameters_) out.push_back(parameter.first.c_str());
    out.push_back(nullptr);
    return out;
}

std::vector<const char*> PgConnectParams::values() const {
    std::vector<const char*> out;
    for (const auto& parameter : parameters_) out.push_back(parameter.second.c_str());
    out.push_back(nullptr);
    return out;
}

}  // namespace server
