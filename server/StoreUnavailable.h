#pragma once

#include <stdexcept>
#include <string>

namespace server {

// A store could not answer a request now (its database is unreachable or refused the
// statement): the request is answered ERRO, and nothing was acknowledged that was not
// stored. The message is for the debug log; it never holds a password.
class StoreUnavailable : public std::runtime_error {
public:
    explicit StoreUnavailable(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace server
