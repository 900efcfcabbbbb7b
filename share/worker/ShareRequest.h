#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "memo/MemoPackage.h"
#include "share/protocol/AddressQuery.h"

namespace share {

// Is the server's package of a page newer than ours? Fetch it when it is.
struct QueryRequest {
    AddressQuery query;
};

// Store these packages on the server. The request owns copies made on the user-interface
// thread; the worker merges the server's copies into them.
struct CommitRequest {
    std::vector<std::unique_ptr<memo::MemoPackage>> packages;
};

// The memo of a page was deleted.
struct DeleteRequest {
    std::string address;
};

// One job of the share worker.
using ShareRequest = std::variant<QueryRequest, CommitRequest, DeleteRequest>;

}  // namespace share
