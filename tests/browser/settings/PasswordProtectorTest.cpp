/*
 * Tests the password protector with its key kept in a file inside a temporary folder. The first
 * protect creates a 32-byte key readable only by its owner and turns a password into lowercase
 * hexadecimal. A later protector over the same folder opens that text again. Text that does not
 * parse as protected data is returned unchanged. A wrong or missing key, or a changed byte, gives
 * an empty string and a fixed log line. The debug log is captured throughout to check that no
 * password reaches it, and the key file store's load must reject any file that is not 32 bytes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "browser/settings/KeyFileStore.h"
#include "browser/settings/PasswordProtector.h"
#include "foundation/stream/DebugLog.h"
#include "support/TempDir.h"

using namespace pelko;
using testing_support::read_file_bytes;
using testing_support::TempDir;
using testing_support::write_file_bytes;

namespace {

// Each call builds a fresh store over the same key path, so two protectors made from one folder
// share the key as two runs of the program would.
PasswordProtector protector_in(const TempDir& dir) {
    return PasswordProtector(std::make_unique<KeyFileStore>(dir.file(KeyFileStore::kFileName)));
}

// Collects debug-log lines while it lives.
class LogCapture {
public:
    // The lambda writes into this object's vector, and the destructor resets the capture to an
    // empty function, so the lambda is never called after the vector is gone.
    LogCapture() {
        tarn::dlog().set_capture([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { tarn::dlog().set_capture({}); }
    std::string all() const {
        std::string text;
        for (const std::string& l : lines) text += l;
        return text;
    }
    std::vector<std::string> lines;
};

}  // namespace

TEST(PasswordProtector, ProtectsWithAPrivateKeyFileAndOpensAgainLater) {
    TempDir dir;
    LogCapture log;
    const std::string password = "s3cret \"&<pw>\x82\xA0";
    // The stored form must contain only lowercase hex digits and no trace of the plain password,
    // as the next two checks require.
    std::string stored = protector_in(dir).protect(password);
    EXPECT_EQ(stored.find_first_not_of("0123456789abcdef"), std::string::npos) << "hexadecimal only";
    EXPECT_EQ(stored.find("s3cret"), std::string::npos);

    struct stat st {};
    ASSERT_EQ(stat(dir.file(KeyFileStore::kFileName).c_str(), &st), 0) << "the first protect makes the key";
    // The key file must carry owner read and write bits only, and its size must be exactly the 32
    // bytes that load accepts.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);

    PasswordProtector later = protector_in(dir);  // a new run with the same data folder
    EXPECT_EQ(later.unprotect(stored), password);
    EXPECT_NE(later.protect(password), stored) << "every save draws a fresh nonce";
    // Protecting an empty password yields empty text rather than a sealed empty value.
    EXPECT_EQ(later.protect(""), "") << "an empty password stays empty";
    EXPECT_EQ(log.all().find("s3cret"), std::string::npos);
}

TEST(PasswordProtector, TextsThatAreNotProtectedDataArePlainPasswords) {
    TempDir dir;
    PasswordProtector protector = protector_in(dir);
    const std::string sealed = protector.protect("pw");
    // None of these parses as protected data. "hunter2" is not hex, "deadbeef" is hex but too
    // short, "5050573" has an odd length, the 40-character prefix is cut short, and the two
    // suffixed forms are odd in length or not hex. Unprotect therefore hands each one back as a
    // plain password.
    for (const std::string& plain : std::vector<std::string>{
             "hunter2", "deadbeef", "", "5050573", sealed.substr(0, 40), sealed + "0", sealed + "zz"}) {
        EXPECT_EQ(protector.unprotect(plain), plain);
    }
}

TEST(PasswordProtector, ProtectedTextUnderAnotherKeyOpensToNothing) {
    TempDir first, second;
    const std::string sealed = protector_in(first).protect("pw-secret");
    LogCapture log;
    // The second folder has no key file yet, so decryption has no key to use.
    EXPECT_EQ(protector_in(second).unprotect(sealed), "") << "no key in this folder";
    // A 32-byte file of 0x01 bytes loads as a valid key that differs from the first folder's key,
    // so decryption fails after the key has loaded.
    write_file_bytes(second.file(KeyFileStore::kFileName), std::string(32, '\x01'));
    EXPECT_EQ(protector_in(second).unprotect(sealed), "") << "a different key";
    std::string tampered = sealed;
    // Swapping the last hex digit between '0' and '1' always changes it, whatever digit it was
    // before.
    tampered.back() = tampered.back() == '0' ? '1' : '0';
    EXPECT_EQ(protector_in(first).unprotect(tampered), "") << "a changed byte fails the check";
    ASSERT_FALSE(log.lines.empty());
    // Only the first failure's log line is pinned, and it names no password.
    EXPECT_EQ(log.lines[0], "Proxy password could not be decrypted\n");
    EXPECT_EQ(log.all().find("pw-secret"), std::string::npos);
}

TEST(PasswordProtector, WithoutAPlaceForTheKeyNothingIsSavedInPlain) {
    TempDir dir;
    LogCapture log;
    // The key path's parent folder does not exist, so the key cannot be written. Protect must then
    // return empty text rather than a value that could be saved as plain text.
    PasswordProtector protector(std::make_unique<KeyFileStore>(dir.file("missing-folder/key")));
    EXPECT_EQ(protector.protect("pw-secret"), "");
    EXPECT_NE(log.all().find("Proxy password not saved"), std::string::npos);
    EXPECT_EQ(log.all().find("pw-secret"), std::string::npos);
}

TEST(KeyFileStore, AFileOfTheWrongSizeIsNoKey) {
    TempDir dir;
    KeyFileStore store(dir.file("k"));
    EXPECT_FALSE(store.load());
    // Sizes on either side of 32, and zero, must all read as no key.
    for (std::size_t size : {0u, 31u, 33u}) {
        write_file_bytes(dir.file("k"), std::string(size, 'k'));
        EXPECT_FALSE(store.load()) << size;
    }
    SecretKey key = SecretKey::random();
    // A saved random key must load back equal, which shows that save writes exactly the 32 bytes
    // load expects.
    ASSERT_TRUE(store.save(key));
    ASSERT_TRUE(store.load());
    EXPECT_TRUE(*store.load() == key);
}
