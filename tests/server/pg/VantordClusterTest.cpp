// Real vantord processes on one database: what one stores the other serves, messages go
// out once, and nothing acknowledged is lost when a server is killed or the database
// restarts under load.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "PgTestCluster.h"
#include "RawConnection.h"
#include "VantordProcess.h"
#include "memo/MemoPackage.h"
#include "memo/StampObject.h"
#include "server/pg/PgConnection.h"
#include "share/client/ShareClient.h"
#include "share/protocol/Requests.h"
#include "support/TempDir.h"

using testing_support::PostgresCluster;
using testing_support::RawConnection;
using testing_support::TempDir;
using testing_support::test_cluster;
using testing_support::VantordLaunch;
using testing_support::VantordProcess;
using Clock = std::chrono::steady_clock;

namespace {

// The tag of the reply to one request on a new connection; "" when none came.
std::string reply_tag(int port, const std::string& request) {
    RawConnection connection(port);
    if (!connection.connected()) return "";
    connection.send_bytes(request);
    return connection.reply().substr(0, 4);
}

// A page holding one new stamp, made after any receive: a commit of it is merged with
// what is stored.
std::string stamp_commit(const std::string& address, const std::string& name) {
    memo::MemoPackage package;
    package.address = address;
    auto stamp = std::make_unique<memo::StampObject>();
    stamp->name = name;
    stamp->set_time(memo::now() + 3600);
    package.add_object(std::move(stamp));
    return tarn::chunk_bytes(share::package_commit_request(package));
}

// The names of the page's stamps; nullopt when the server did not answer with the page.
std::optional<std::set<std::string>> read_stamp_names(share::ShareClient& client, const std::string& address) {
    auto package = client.fetch(address);
    if (!package) return std::nullopt;
    std::set<std::string> names;
    for (std::size_t i = 0; i < package->object_count(); ++i)
        names.insert(static_cast<const memo::StampObject*>(package->object_at(i))->name);
    return names;
}

std::set<std::string> stamp_names(share::ShareClient client, const std::string& address) {
    return read_stamp_names(client, address).value_or(std::set<std::string>{});
}

template <class Condition>
bool wait_for(Condition condition, std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

struct TwoServers {
    explicit TwoServers(const std::string& uri, const VantordLaunch& launch = {})
        : store{"--store", uri},
          first(VANTORD_BINARY, first_dir.path(), store, launch),
          second(VANTORD_BINARY, second_dir.path(), store) {}
    share::ShareClient client(const VantordProcess& server) {
        return share::ShareClient("127.0.0.1", server.port());
    }

    std::vector<std::string> store;
    TempDir first_dir, second_dir;
    VantordProcess first, second;
};

}  // namespace

TEST(VantordClusterTest, WhatOneServerStoresTheOtherServes) {
    TwoServers servers(test_cluster().create_database());
    ASSERT_TRUE(servers.first.running() && servers.second.running()) << servers.first.first_line();
    auto via_first = [&] { return servers.client(servers.first); };
    auto via_second = [&] { return servers.client(servers.second); };

    memo::MemoPackage page;
    page.address = "http://shared.test/Page";
    page.add_object(std::make_unique<memo::StampObject>());
    ASSERT_TRUE(via_first().commit(page).success);
    auto fetched = via_second().fetch("http://shared.test/Page");
    ASSERT_NE(fetched, nullptr);
    EXPECT_EQ(fetched->object_count(), 1u);
    EXPECT_TRUE(via_second().query({"http://shared.test/Page", memo::unset_time(), false}).found);
    auto by_text = via_second().search({share::kSearchText, 0, 0, "SHARED.test/p"});
    ASSERT_TRUE(by_text);
    ASSERT_EQ(by_text->size(), 1u);
    EXPECT_EQ(by_text->front().address, "http://shared.test/Page");
    auto by_time = via_second().search({share::kSearchOneDay, memo::now(), 1, ""});
    ASSERT_TRUE(by_time);
    EXPECT_EQ(by_time->size(), 1u);

    ASSERT_TRUE(via_first().send_message({"ann", "bob", "once"}));
    std::vector<share::InstantMessage> got;
    ASSERT_TRUE(via_second().poll("bob", got));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, "once");
    got.clear();
    ASSERT_TRUE(via_first().poll("bob", got));
    EXPECT_TRUE(got.empty()) << "handed over once, through either server";
    EXPECT_EQ(via_first().user_list(), std::vector<std::string>{"bob"}) << "one user list";
}

TEST(VantordClusterTest, KillingAServerDuringCommitsLosesNothingAcknowledged) {
    TwoServers servers(test_cluster().create_database());
    ASSERT_TRUE(servers.first.running() && servers.second.running());
    const int port = servers.first.port();
    std::mutex mutex;
    std::map<std::string, std::set<std::string>> acknowledged;  // page: stamps
    std::atomic<int> acks{0};
    std::vector<std::thread> browsers;
    for (int b = 0; b < 6; ++b)
        browsers.emplace_back([&, b] {
            const std::string address = "http://kill.test/" + std::to_string(b % 3);  // two browsers a page
            for (int i = 0;; ++i) {
                std::string name = std::to_string(b) + "/" + std::to_string(i);
                std::string tag = reply_tag(port, stamp_commit(address, name));
                if (tag.empty()) return;  // the server is gone
                if (tag != "ACKM") continue;
                std::lock_guard lock(mutex);
                acknowledged[address].insert(name);
                ++acks;
            }
        });
    ASSERT_TRUE(wait_for([&] { return acks.load() >= 60; }, std::chrono::seconds(60)));
    servers.first.stop(SIGKILL);
    for (auto& browser : browsers) browser.join();
    for (const auto& [address, names] : acknowledged) {
        std::set<std::string> stored = stamp_names(servers.client(servers.second), address);
        for (const std::string& name : names) EXPECT_TRUE(stored.count(name)) << address << " lost " << name;
        EXPECT_LE(stored.size(), names.size() + 2) << "at most the commits cut before their reply";
    }
}

TEST(VantordClusterTest, ADatabaseRestartUnderLoadAnswersErroAndLosesNothingAcknowledged) {
    TempDir logs;
    VantordLaunch launch;
    launch.stderr_path = logs.file("first.err");
    TwoServers servers(test_cluster().create_database(), launch);
    ASSERT_TRUE(servers.first.running() && servers.second.running());
    struct Reply {
        Clock::time_point sent, answered;
        std::string tag, address, name;
    };
    std::mutex mutex;
    std::vector<Reply> replies;
    std::atomic<bool> done{false};
    std::vector<std::thread> browsers;
    for (int b = 0; b < 4; ++b)
        browsers.emplace_back([&, b] {
            const int port = (b % 2 == 0 ? servers.first : servers.second).port();
            const std::string address = "http://restart.test/" + std::to_string(b);
            for (int i = 0; !done; ++i) {
                Reply reply{Clock::now(), {}, "", address, std::to_string(i)};
                reply.tag = reply_tag(port, stamp_commit(address, reply.name));
                reply.answered = Clock::now();
                std::lock_guard lock(mutex);
                replies.push_back(reply);
            }
        });
    auto count = [&](const std::string& tag, Clock::time_point sent_after) {
        std::lock_guard lock(mutex);
        return std::count_if(replies.begin(), replies.end(),
                             [&](const Reply& r) { return r.tag == tag && r.sent > sent_after; });
    };
    ASSERT_TRUE(wait_for([&] { return count("ACKM", {}) >= 20; }, std::chrono::seconds(60)));
    ASSERT_TRUE(test_cluster().stop());
    const auto down = Clock::now();
    ASSERT_TRUE(wait_for([&] { return count("ERRO", down) >= 20; }, std::chrono::seconds(60)));
    const auto restarting = Clock::now();
    ASSERT_TRUE(test_cluster().start());
    EXPECT_TRUE(wait_for([&] { return count("ACKM", restarting) >= 20; }, std::chrono::seconds(60)))
        << "both servers serve again";
    done = true;
    for (auto& browser : browsers) browser.join();

    // A server whose connections broke answers ERRO until its back-off lets it reconnect: the
    // stored copies are read once it serves again.
    std::map<std::string, std::set<std::string>> stored;
    for (int b = 0; b < 4; ++b) {
        std::string address = "http://restart.test/" + std::to_string(b);
        EXPECT_TRUE(wait_for(
            [&] {
                share::ShareClient client = servers.client(servers.second);
                auto names = read_stamp_names(client, address);
                if (names) stored[address] = std::move(*names);
                return names.has_value();
            },
            std::chrono::seconds(60)))
            << address << " could not be read back";
    }
    for (const Reply& reply : replies) {
        EXPECT_TRUE(reply.tag == "ACKM" || reply.tag == "ERRO")
            << "every request answered, got '" << reply.tag << "'";
        if (reply.tag == "ACKM") {
            EXPECT_TRUE(stored[reply.address].count(reply.name)) << reply.address << " " << reply.name;
        }
        if (reply.sent > down && reply.answered < restarting) {
            EXPECT_EQ(reply.tag, "ERRO");
        }
    }
    servers.first.stop();
    std::string errors = testing_support::read_file_bytes(logs.file("first.err"));
    EXPECT_NE(errors.find("is unreachable"), std::string::npos) << errors;
    EXPECT_NE(errors.find("is reachable again"), std::string::npos) << errors;
    EXPECT_EQ(errors.find(test_cluster().password()), std::string::npos)
        << "the password stays out of the log";
}

TEST(VantordClusterTest, PasswordsComeFromPgpassOrAreMaskedAndASocketFolderIsAHost) {
    const std::string uri = test_cluster().create_database();
    const std::string database = uri.substr(uri.rfind('/') + 1);
    TempDir folder;
    // A URI without a password: libpq reads it from the password file, as psql would.
    const std::string pgpass = folder.file("pgpass");
    testing_support::write_file_bytes(pgpass, "localhost:" + test_cluster().port() +
                                                  ":*:" + test_cluster().user() + ":" +
                                                  test_cluster().password() + "\n");
    chmod(pgpass.c_str(), 0600);
    VantordLaunch with_pgpass;
    with_pgpass.set_env = {{"PGPASSFILE", pgpass}};
    with_pgpass.unset_env = {"PGPASSWORD"};
    with_pgpass.stderr_path = folder.file("pgpass.err");
    TempDir data;
    VantordProcess from_file(VANTORD_BINARY, data.path(),
                             {"--store", test_cluster().uri(database, false), "--verbose"}, with_pgpass);
    ASSERT_TRUE(from_file.running()) << testing_support::read_file_bytes(folder.file("pgpass.err"));
    EXPECT_TRUE(share::ShareClient("127.0.0.1", from_file.port()).send_message({"a", "b", "c"}));
    from_file.stop();

    // With a password in the URI: shown masked, never written out, also in the debug log.
    VantordLaunch verbose;
    verbose.stderr_path = folder.file("uri.err");
    TempDir other;
    VantordProcess from_uri(VANTORD_BINARY, other.path(), {"--store", uri, "--verbose"}, verbose);
    ASSERT_TRUE(from_uri.running());
    EXPECT_NE(from_uri.first_line().find(":***@"), std::string::npos) << from_uri.first_line();
    std::vector<share::InstantMessage> got;
    EXPECT_TRUE(share::ShareClient("127.0.0.1", from_uri.port()).poll("b", got));
    EXPECT_EQ(got.size(), 1u);
    from_uri.stop();
    for (const char* log : {"pgpass.err", "uri.err"})
        EXPECT_EQ(testing_support::read_file_bytes(folder.file(log)).find(test_cluster().password()),
                  std::string::npos)
            << log;
    EXPECT_EQ(from_uri.first_line().find(test_cluster().password()), std::string::npos);

    // The socket form: a folder as host; this user's own role, by peer authentication, in a
    // database of its own.
    const std::string own_uri = test_cluster().create_database();
    const std::string own = own_uri.substr(own_uri.rfind('/') + 1);
    const std::string me = getpwuid(geteuid())->pw_name;
    auto admin = test_cluster().connect("postgres");
    if (admin->exec("SELECT count(*)::int FROM pg_roles WHERE rolname = $1", server::PgParams().text(me))
            .int32(0, 0) == 0)
        admin->exec("CREATE ROLE " + admin->quote_identifier(me) + " LOGIN");
    admin->exec("ALTER DATABASE " + own + " OWNER TO " + admin->quote_identifier(me));
    const std::string sockets = std::string(
        admin->exec("SELECT split_part(current_setting('unix_socket_directories'), ',', 1)").bytes(0, 0));
    TempDir third;
    VantordProcess by_socket(
        VANTORD_BINARY, third.path(),
        {"--store", "postgresql:///" + own + "?host=" + sockets + "&port=" + test_cluster().port()});
    ASSERT_TRUE(by_socket.running()) << by_socket.first_line();
    EXPECT_TRUE(share::ShareClient("127.0.0.1", by_socket.port()).send_message({"a", "b", "c"}));
}

TEST(VantordClusterTest, AStoreOfANewerSchemaEndsTheStartWithWhatToDo) {
    const std::string uri = test_cluster().create_database();
    TempDir data, logs;
    {
        VantordProcess first(VANTORD_BINARY, data.path(), {"--store", uri});
        ASSERT_TRUE(first.running());
    }
    PostgresCluster::connect_uri(uri)->exec("UPDATE vantord.schema_version SET version = 99");
    VantordLaunch launch;
    launch.stderr_path = logs.file("err");
    VantordProcess refused(VANTORD_BINARY, data.path(), {"--store", uri}, launch);
    EXPECT_FALSE(refused.running());
    EXPECT_EQ(refused.wait_exit(10.0), 1);
    std::string errors = testing_support::read_file_bytes(logs.file("err"));
    EXPECT_NE(errors.find("schema version 99, newer than this Vantord knows"), std::string::npos) << errors;
    EXPECT_EQ(errors.find(test_cluster().password()), std::string::npos);
}

TEST(VantordClusterTest, ImportAndExportFromTheCommandLine) {
    TempDir files, exported, data;
    {
        VantordProcess server(VANTORD_BINARY, files.path());
        ASSERT_TRUE(server.running());
        memo::MemoPackage page;
        page.address = "http://moved.test/";
        page.add_object(std::make_unique<memo::StampObject>());
        ASSERT_TRUE(share::ShareClient("127.0.0.1", server.port()).commit(page).success);
        std::vector<share::InstantMessage> none;
        ASSERT_TRUE(share::ShareClient("127.0.0.1", server.port()).poll("carol", none));
    }
    const std::string uri = test_cluster().create_database();
    const std::vector<std::string> import = {"--import-files", files.path(), "--store", uri};
    VantordProcess first(VANTORD_BINARY, data.path(), import);
    EXPECT_EQ(first.first_line(),
              "imported 1 packages (1 new, 0 updated, 0 unchanged), 0 unreadable files skipped, 1 users");
    EXPECT_EQ(first.wait_exit(30.0), 0);
    VantordProcess again(VANTORD_BINARY, data.path(), import);
    EXPECT_EQ(again.first_line(),
              "imported 1 packages (0 new, 0 updated, 1 unchanged), 0 unreadable files skipped, 1 users");
    EXPECT_EQ(again.wait_exit(30.0), 0);

    VantordProcess out(VANTORD_BINARY, data.path(), {"--export-files", exported.path(), "--store", uri});
    EXPECT_EQ(out.first_line(),
              "exported 1 packages (1 new, 0 updated, 0 unchanged), 0 unreadable rows skipped, 1 users");
    EXPECT_EQ(out.wait_exit(30.0), 0);
    EXPECT_EQ(testing_support::read_file_bytes(exported.file("Memo/http%3A%2F%2Fmoved.test%2F.pmo")),
              testing_support::read_file_bytes(files.file("Memo/http%3A%2F%2Fmoved.test%2F.pmo")));
    VantordProcess nowhere(VANTORD_BINARY, data.path(), {"--import-files", files.path()});
    EXPECT_EQ(nowhere.wait_exit(10.0), 2) << "the file store is no target";
}
