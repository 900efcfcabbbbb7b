#pragma once

// The accounts suite of the real vantord: each test program instantiates it with the stores
// it can run (files here, PostgreSQL where a cluster is at hand), like VantordProtocol.
// Accounts are made by the real `vantord user` command, with the password on its standard
// input.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "RawConnection.h"
#include "VantordProcess.h"
#include "VantordProtocol.h"
#include "foundation/stream/Chunk.h"
#include "foundation/stream/MemoryStream.h"
#include "share/protocol/Access.h"
#include "share/protocol/Tags.h"
#include "support/TempDir.h"

namespace testing_support {

// What a run of the vantord program printed and how it ended.
struct CommandRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs vantord with `args`, `input` on its standard input; waits for its end.
inline CommandRun run_vantord(const std::vector<std::string>& args, const std::string& input) {
    TempDir files;
    const std::string in_path = files.file("in"), out_path = files.file("out"), err_path = files.file("err");
    write_file_bytes(in_path, input);
    pid_t pid = fork();
    if (pid == 0) {
        freopen(in_path.c_str(), "r", stdin);
        freopen(out_path.c_str(), "w", stdout);
        freopen(err_path.c_str(), "w", stderr);
        std::vector<std::string> all = {VANTORD_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file_bytes(out_path),
            read_file_bytes(err_path)};
}

// A reply chunk taken apart.
inline tarn::Chunk parse_reply(const std::string& bytes) {
    tarn::MemoryStream in(bytes);
    tarn::Chunk chunk;
    if (!bytes.empty()) tarn::read_chunk(in, chunk);
    return chunk;
}

inline std::string tag_of(const std::string& reply) {
    return reply.size() >= 4 ? reply.substr(0, 4) : "none";
}

class VantordAccounts : public ::testing::TestWithParam<VantordBackend> {
protected:
    void SetUp() override {
        store_ = GetParam().fresh_store();
        for (const char* name : {"alice", "bob"})
            ASSERT_EQ(user("add", name, std::string(name) + "-pw").status, 0);
        start();
    }
    void start() {
        server_ = std::make_unique<VantordProcess>(VANTORD_BINARY, dir_.path(), store_);
        ASSERT_TRUE(server_->running()) << server_->first_line();
    }

    // `vantord user ACTION NAME` on this test's store, `input` as the password.
    CommandRun user(const std::string& action, const std::string& name, const std::string& input = "") {
        std::vector<std::string> args = {"user", action};
        if (!name.empty()) args.push_back(name);
        args.insert(args.end(), {"--data-dir", dir_.path()});
        args.insert(args.end(), store_.begin(), store_.end());
        return run_vantord(args, input + "\n");
    }

    // LOGN on a connection of its own: the answer.
    share::LoginAnswer login(const std::string& name, const std::string& password) {
        RawConnection c(server_->port());
        c.send_bytes(tarn::chunk_bytes(share::login_request(name, password)));
        tarn::Chunk reply = parse_reply(c.reply());
        EXPECT_EQ(reply.tag(), share::tag::TOKN);
        return reply.tag() == share::tag::TOKN ? share::read_token_reply(reply) : share::LoginAnswer{};
    }
    std::string token_of(const std::string& name) {
        share::LoginAnswer answer = login(name, name + "-pw");
        EXPECT_EQ(answer.status, share::LoginStatus::Ok) << name;
        return answer.token;
    }
    // A connection that named `token` with AUTH; the AUTH's reply in `auth_reply`.
    std::unique_ptr<RawConnection> session(const std::string& token, std::string* auth_reply = nullptr) {
        auto c = std::make_unique<RawConnection>(server_->port());
        c->send_bytes(tarn::chunk_bytes(share::auth_request(token)));
        std::string reply = c->reply();
        if (auth_reply != nullptr) *auth_reply = reply;
        return c;
    }

    TempDir dir_;
    std::vector<std::string> store_;
    std::unique_ptr<VantordProcess> server_;
};

}  // namespace testing_support
