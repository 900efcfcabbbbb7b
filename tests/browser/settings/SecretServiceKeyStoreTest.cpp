/*
 * Checks how the default key store is chosen. The desktop Secret Service store is picked only when
 * a session bus is reachable and some connection owns the Secret Service bus name. Otherwise the
 * choice is a key file named proxykey.bin in the given data folder. A private dbus-daemon stands
 * in for the session bus, and the test claims the service name itself to act as a keyring. The
 * share password store must save and load nothing when that service is absent. Each test restores
 * the bus address variable on exit, because the variable is process-wide and later tests read it.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <string>

#include "browser/settings/KeyFileStore.h"
#include "browser/settings/PasswordProtector.h"
#include "browser/settings/SecretServiceKeyStore.h"
#include "browser/settings/SharePasswordStore.h"
#include "support/TempDir.h"

using namespace pelko;
using testing_support::TempDir;

namespace {

// A private session bus for one test, stopped (by its own process id) at the end.
class PrivateBus {
public:
    // The daemon prints two lines: its bus address first, then its process id. If popen fails or
    // either line is missing, running() stays false and the test that owns the bus skips.
    PrivateBus() {
        std::unique_ptr<FILE, int (*)(FILE*)> out(
            popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r"), pclose);
        if (!out) return;
        char line[512];
        if (fgets(line, sizeof line, out.get())) address_ = trimmed(line);
        // atoi gives 0 for text that is not a number, which leaves the bus not running.
        if (fgets(line, sizeof line, out.get())) pid_ = std::atoi(line);
    }
    ~PrivateBus() {
        // POSIX kill with pid 0 signals the whole process group, so only a parsed, positive pid is
        // signalled.
        if (pid_ > 0) kill(pid_, SIGTERM);
    }
    bool running() const { return pid_ > 0 && !address_.empty(); }
    const std::string& address() const { return address_; }

private:
    // Strips the trailing line end that fgets keeps, so the address can be used as the variable's
    // value.
    static std::string trimmed(std::string s) {
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        return s;
    }
    std::string address_;
    int pid_ = 0;
};

// Restores the session bus variable.
class BusVariable {
public:
    // Whether the variable was set at all is recorded, so the destructor can unset it instead of
    // setting it to an empty string.
    BusVariable() {
        const char* old = getenv("DBUS_SESSION_BUS_ADDRESS");
        if (old) old_ = old;
        had_ = old != nullptr;
    }
    ~BusVariable() {
        if (had_)
            setenv("DBUS_SESSION_BUS_ADDRESS", old_.c_str(), 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

private:
    std::string old_;
    bool had_ = false;
};

}  // namespace

TEST(SecretServiceKeyStore, WithoutASessionBusTheKeyFileIsUsed) {
    BusVariable restore;
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_FALSE(SecretServiceKeyStore::available());
    TempDir dir;
    // With no bus address the default store must fall back to a key file inside the given folder.
    std::unique_ptr<KeyStore> store = PasswordProtector::default_store(dir.path());
    auto* file = dynamic_cast<KeyFileStore*>(store.get());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->path(), dir.file("proxykey.bin"));
}

TEST(SecretServiceKeyStore, IsChosenOnlyWhileTheServiceNameIsOwned) {
    PrivateBus bus;
    if (!bus.running()) GTEST_SKIP() << "no dbus-daemon";
    BusVariable restore;
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    TempDir dir;
    // A bare bus does not count, because no connection yet owns the Secret Service name.
    EXPECT_FALSE(SecretServiceKeyStore::available()) << "a bus alone is no Secret Service";
    EXPECT_NE(dynamic_cast<KeyFileStore*>(PasswordProtector::default_store(dir.path()).get()), nullptr);

    // Stand in for a keyring by taking its bus name.
    GError* error = nullptr;
    // A connection to the message bus registers with the daemon, which it must do before it can
    // ask for a well-known name.
    GDBusConnection* owner = g_dbus_connection_new_for_address_sync(
        bus.address().c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    ASSERT_NE(owner, nullptr) << (error ? error->message : "");
    // RequestName is called with no flags. Only the call's success is checked, not the reply code,
    // before the availability check is repeated.
    GVariant* reply = g_dbus_connection_call_sync(
        owner, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.secrets", 0u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
        2000, nullptr, &error);
    ASSERT_NE(reply, nullptr) << (error ? error->message : "");
    g_variant_unref(reply);
    EXPECT_TRUE(SecretServiceKeyStore::available());
    EXPECT_NE(dynamic_cast<SecretServiceKeyStore*>(PasswordProtector::default_store(dir.path()).get()),
              nullptr);
    // The connection is released after the checks. The daemon itself is stopped by PrivateBus's
    // destructor at scope end.
    g_object_unref(owner);
}

TEST(SharePasswordStore, WithoutASecretServiceNothingIsKeptAnywhere) {
    BusVariable restore;
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // With no bus at all, save reports failure and load finds nothing.
    EXPECT_FALSE(SharePasswordStore::save("share.test:18707", "alice", "secret"))
        << "no Secret Service: the password holds for this run only, never in a file";
    EXPECT_EQ(SharePasswordStore::load("share.test:18707", "alice"), std::nullopt);

    // The second half runs only when a private daemon could be started. Nobody owns the service
    // name there, so the results must match the no-bus case.
    PrivateBus bus;
    if (!bus.running()) GTEST_SKIP() << "no dbus-daemon";
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    EXPECT_FALSE(SharePasswordStore::save("share.test:18707", "alice", "secret"))
        << "a bus alone keeps nothing";
    EXPECT_EQ(SharePasswordStore::load("share.test:18707", "alice"), std::nullopt);
}
