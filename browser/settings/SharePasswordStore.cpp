/*
 * Keeps the share password in the desktop's Secret Service through libsecret's blocking password
 * calls, keyed by two string attributes, server and user, under one schema. Each call first checks
 * SecretServiceKeyStore::available and gives up without touching libsecret when it is false. It
 * builds the schema anew for that call. Lookup results and errors are held by unique_ptr deleters,
 * so the password (through secret_password_free) and the GError are released on every path out.
 */
#include "browser/settings/SharePasswordStore.h"

#include <libsecret/secret.h>

#include <memory>

#include "browser/settings/SecretServiceKeyStore.h"
#include "foundation/stream/DebugLog.h"

namespace pelko {

namespace {

constexpr const char kSchemaName[] = "org.pelko.SharePassword";
constexpr const char kServer[] = "server";
constexpr const char kUser[] = "user";

struct SchemaUnref {
    void operator()(SecretSchema* s) const { secret_schema_unref(s); }
};
struct ErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
struct PasswordFree {
    void operator()(gchar* p) const { secret_password_free(p); }  // wipes it
};

// A new schema for each call: the returned unique_ptr is a temporary that lives to the end of the
// full expression using it, so the schema outlives the libsecret call and is then unreferenced.
std::unique_ptr<SecretSchema, SchemaUnref> schema() {
    return std::unique_ptr<SecretSchema, SchemaUnref>(
        secret_schema_new(kSchemaName, SECRET_SCHEMA_NONE, kServer, SECRET_SCHEMA_ATTRIBUTE_STRING, kUser,
                          SECRET_SCHEMA_ATTRIBUTE_STRING, static_cast<const char*>(nullptr)));
}

// The error may be null; then only the prefix is written. Only `what` and the error's message
// reach the log.
void log_failure(const char* what, GError* error) {
    tarn::dlog() << "share password: " << what << (error != nullptr ? error->message : "") << "\n";
}

}  // namespace

std::optional<std::string> SharePasswordStore::load(const std::string& server, const std::string& user) {
    if (!SecretServiceKeyStore::available()) return std::nullopt;
    GError* raw = nullptr;
    // The nonpageable lookup hands back the password in memory that is not swapped out. The
    // attribute list is variadic and ends with a null cast to const char*, so the terminator is
    // passed as a pointer.
    std::unique_ptr<gchar, PasswordFree> password(
        secret_password_lookup_nonpageable_sync(schema().get(), nullptr, &raw, kServer, server.c_str(), kUser,
                                                user.c_str(), static_cast<const char*>(nullptr)));
    // Taken over whether or not the lookup failed, so a GError is freed on both paths.
    std::unique_ptr<GError, ErrorFree> error(raw);
    if (error) log_failure("lookup failed: ", error.get());
    // A lookup that finds nothing gives null without an error, so "none kept" and "lookup failed"
    // both end in nullopt; only the latter is logged.
    if (!password) return std::nullopt;
    return std::string(password.get());
}

bool SharePasswordStore::save(const std::string& server, const std::string& user,
                              const std::string& password) {
    if (!SecretServiceKeyStore::available()) return false;
    GError* raw = nullptr;
    gboolean done;
    // An empty password removes the entry. The boolean clear_sync returns (whether anything
    // matched) is not used: success means only that no error came back, so clearing a password
    // that was never kept still returns true.
    if (password.empty()) {
        secret_password_clear_sync(schema().get(), nullptr, &raw, kServer, server.c_str(), kUser,
                                   user.c_str(), static_cast<const char*>(nullptr));
        done = raw == nullptr;
    } else {
        // The label names the entry in keyring managers; for user "u" on server "h:80" it ends in
        // "(u@h:80)".
        const std::string label = "Pelko share password (" + user + "@" + server + ")";
        done = secret_password_store_sync(schema().get(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                          password.c_str(), nullptr, &raw, kServer, server.c_str(), kUser,
                                          user.c_str(), static_cast<const char*>(nullptr));
    }
    std::unique_ptr<GError, ErrorFree> error(raw);
    // The clear path reports its errors under this same "store failed" prefix.
    if (!done) log_failure("store failed: ", error.get());
    return done != FALSE;
}

}  // namespace pelko
