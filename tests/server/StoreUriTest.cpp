/*
 * Tests StoreUri's two entry points, mask, which hides any password in a store text, and parse,
 * which accepts only "files" or a postgres URI, along with the vantord command-line options that
 * take a store. Every mask case is parsed as well, and the two are tied together: a text counts as
 * having a password exactly when mask changed it. Refused texts must come back with an error that
 * names the allowed forms without echoing the input.
 */
#include <gtest/gtest.h>

#include "server/StoreUri.h"
#include "server/app/VantordOptions.h"

using server::StoreUri;

TEST(StoreUriTest, PasswordsAreMaskedWhereverLibpqWouldReadThem) {
    struct Case {
        const char* uri;
        const char* shown;
    };
    const Case cases[] = {
        {"files", "files"},
        {"postgresql://vantord@db/vantord", "postgresql://vantord@db/vantord"},
        {"postgresql://vantord:s3cret@db:5433/vantord", "postgresql://vantord:***@db:5433/vantord"},
        {"postgres://u:p@h", "postgres://u:***@h"},
        // libpq's user part runs to an '@' before any '/': a '?' in a password is no query.
        {"postgresql://u:pa?ss@h/db", "postgresql://u:***@h/db"},
        {"postgresql://u:p%40ss@h1,h2/db?sslmode=require", "postgresql://u:***@h1,h2/db?sslmode=require"},
        {"postgresql:///vantord?host=/run/postgresql", "postgresql:///vantord?host=/run/postgresql"},
        {"postgresql:///db?user=u&password=secret&host=/tmp",
         "postgresql:///db?user=u&password=***&host=/tmp"},
        {"postgresql://h/db?pass%77ord=secret", "postgresql://h/db?pass%77ord=***"},
        {"postgresql://h/db/with@sign?password=x", "postgresql://h/db/with@sign?password=***"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StoreUri::mask(c.uri), c.shown) << c.uri;
        std::string error;
        auto uri = StoreUri::parse(c.uri, error);
        ASSERT_TRUE(uri) << c.uri << ": " << error;
        // Every case parses, and only "files" is not a database store.
        EXPECT_EQ(uri->database, std::string(c.uri) != "files");
        // has_password holds exactly for the cases that mask altered.
        EXPECT_EQ(uri->has_password(), std::string(c.uri) != c.shown) << c.uri;
    }
}

TEST(StoreUriTest, AnythingElseIsRefusedWithoutEchoingIt) {
    for (const char* text :
         {"", "Files", "mysql://u:hunter2@h/db", "host=db password=hunter2", "/srv/vantord"}) {
        std::string error;
        EXPECT_FALSE(StoreUri::parse(text, error)) << text;
        EXPECT_NE(error.find("'files' or a postgresql://"), std::string::npos) << error;
        // The refused text, password included, never appears in the error.
        EXPECT_EQ(error.find("hunter2"), std::string::npos) << error;
    }
}

TEST(StoreUriTest, TheCommandLineTakesAStoreAndOneTransferAtATime) {
    std::string error;
    auto options =
        server::parse_vantord_options({"--store", "postgresql:///v", "--import-files", "/srv/old"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->store, "postgresql:///v");
    EXPECT_EQ(options->import_files, "/srv/old");
    // A store that is neither files nor postgresql is refused, and so is asking for import and
    // export together or giving an option with no value.
    EXPECT_FALSE(server::parse_vantord_options({"--store", "sqlite:x"}, error));
    EXPECT_FALSE(server::parse_vantord_options({"--import-files", "a", "--export-files", "b"}, error));
    EXPECT_FALSE(server::parse_vantord_options({"--export-files"}, error));
}
