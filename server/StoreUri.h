#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace server {

// Where Vantord keeps packages, users and messages: `files` (the data folder, the default)
// or a PostgreSQL database named by a libpq connection URI (`postgresql://…` or
// `postgres://…`, e.g. `postgresql://vantord@db.example/vantord` or
// `postgresql:///vantord?host=/run/postgresql`). A URI without a password leaves it to
// libpq: ~/.pgpass, PGPASSFILE, PGPASSWORD.
struct StoreUri {
    static constexpr const char* kFiles = "files";

    bool database = false;  // false: files
    std::string text;       // as given; holds the password, if any: show only `masked()`

    // nullopt, with the reason in `error` (never showing a password), for anything else.
    static std::optional<StoreUri> parse(std::string_view text, std::string& error);

    // The URI with its password (in the user part or as a `password` parameter) replaced
    // by "***": what logs, messages and windows show.
    std::string masked() const { return mask(text); }
    static std::string mask(std::string_view text);
    // The URI holds a password.
    bool has_password() const { return mask(text) != text; }
};

}  // namespace server
