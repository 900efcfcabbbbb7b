#pragma once

#include <string>

namespace pelko {

// The URI the engine loads for an address the user or a file gave (UTF-8):
//   "/abs/path"          → "file:///abs/path" with unsafe bytes percent-encoded
//   "scheme:rest"        → unchanged (letters, digits, "+", "-", "." before the colon, and
//                          no digit after it: "host:8080" is a host and port)
//   anything else        → "http://" + address, as a typed host name means
// An empty address stays empty. Plain logic.
std::string uri_for_address(const std::string& address);

}  // namespace pelko
