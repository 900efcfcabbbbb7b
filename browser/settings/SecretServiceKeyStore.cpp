/*
 * Keeps the key in the Secret Service through libsecret, as 64 hex digits in one item found by the
 * attribute purpose = proxy-password. available() makes a blocking call on the session bus asking
 * whether the Secret Service bus name has an owner. load and save each build the schema afresh and
 * call libsecret synchronously. GLib objects, errors and the looked-up text are held in
 * unique_ptrs with matching deleters, so each one is released on every return path.
 */
#include "browser/settings/SecretServiceKeyStore.h"

#include <gio/gio.h>
#include <libsecret/secret.h>
#include <sodium.h>

#include <memory>
#include <string>

#include "foundation/stream/DebugLog.h"

namespace pelko {

namespace {

constexpr const char kSchemaName[] = "org.pelko.ProxyPasswordKey";
constexpr const char kPurpose[] = "purpose";
constexpr const char kPurposeValue[] = "proxy-password";
constexpr const char kLabel[] = "Pelko proxy password key";
constexpr const char kSecretsBusName[] = "org.freedesktop.secrets";

struct ErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
struct ObjectUnref {
    void operator()(gpointer o) const { g_object_unref(o); }
};
struct VariantUnref {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
struct SchemaUnref {
    void operator()(SecretSchema* s) const { secret_schema_unref(s); }
};
struct PasswordFree {
    void operator()(gchar* p) const { secret_password_free(p); }  // wipes it
};

using ErrorPtr = std::unique_ptr<GError, ErrorFree>;
using SchemaPtr = std::unique_ptr<SecretSchema, SchemaUnref>;

// One string attribute, looked up and stored with the same name and value, ties load and save to
// the same item.
SchemaPtr make_schema() {
    return SchemaPtr(secret_schema_new(kSchemaName, SECRET_SCHEMA_NONE, kPurpose,
                                       SECRET_SCHEMA_ATTRIBUTE_STRING, static_cast<const char*>(nullptr)));
}

// The error may be null, in which case only the prefix is logged.
void log_error(const char* what, GError* error) {
    tarn::dlog() << what << (error ? error->message : "") << "\n";
}

}  // namespace

bool SecretServiceKeyStore::available() {
    // Without a session bus address GLib would try to launch a bus: ask only when one is set.
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address) return false;
    GError* raw_error = nullptr;
    std::unique_ptr<GDBusConnection, ObjectUnref> bus(
        g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
    // Taken into an ErrorPtr before the check, so a GError is freed whether or not the bus came
    // back.
    ErrorPtr error(raw_error);
    if (!bus) return false;
    // Waits at most 2000 ms; any failure or timeout gives a null reply, which counts as not
    // available.
    std::unique_ptr<GVariant, VariantUnref> reply(g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", kSecretsBusName), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr,
        nullptr));
    if (!reply) return false;
    gboolean owned = FALSE;
    g_variant_get(reply.get(), "(b)", &owned);
    return owned != FALSE;
}

std::optional<SecretKey> SecretServiceKeyStore::load() {
    SchemaPtr schema = make_schema();
    GError* raw_error = nullptr;
    // A null result means either no stored item or a failed lookup; the error, when set, tells
    // them apart for the log.
    std::unique_ptr<gchar, PasswordFree> hex(secret_password_lookup_nonpageable_sync(
        schema.get(), nullptr, &raw_error, kPurpose, kPurposeValue, static_cast<const char*>(nullptr)));
    ErrorPtr error(raw_error);
    if (error) log_error("Secret Service lookup failed: ", error.get());
    if (!hex) return std::nullopt;
    SecretKey key;
    std::size_t length = 0;
    const std::string_view text(hex.get());
    const bool decoded = sodium_hex2bin(key.data(), SecretKey::kSize, text.data(), text.size(), nullptr,
                                        &length, nullptr) == 0;
    // Text that decodes to fewer than 32 bytes, such as 62 digits giving 31, is reported as
    // damaged and gives no key.
    if (!decoded || length != SecretKey::kSize) {
        tarn::dlog() << "Damaged key in the Secret Service\n";
        return std::nullopt;
    }
    return key;
}

bool SecretServiceKeyStore::save(const SecretKey& key) {
    // 32 bytes need 64 digits plus the NUL that sodium_bin2hex writes, 65 bytes in all.
    char hex[SecretKey::kSize * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, key.data(), SecretKey::kSize);
    SchemaPtr schema = make_schema();
    GError* raw_error = nullptr;
    gboolean stored =
        secret_password_store_sync(schema.get(), SECRET_COLLECTION_DEFAULT, kLabel, hex, nullptr, &raw_error,
                                   kPurpose, kPurposeValue, static_cast<const char*>(nullptr));
    // The hex copy is wiped right after the store call, whatever its outcome.
    sodium_memzero(hex, sizeof hex);
    ErrorPtr error(raw_error);
    if (!stored) log_error("Secret Service store failed: ", error.get());
    return stored != FALSE;
}

}  // namespace pelko
