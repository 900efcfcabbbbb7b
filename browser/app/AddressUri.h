#pragma once

#include <string>
#include <string_view>

namespace pelko {

// The URI the engine loads for an address the user or a file gave (UTF-8):
//   "/abs/path"          → "file:///abs/path" with unsafe bytes percent-encoded
//   "scheme:rest"        → unchanged (letters, digits, "+", "-", "." before the colon, and
//                          no digit after it: "host:8080" is a host and port)
//   anything else        → "http://" + address, as a typed host name means
// An empty address stays empty. Plain logic.
std::string uri_for_address(const std::string& address);

// A page with no place on the network: its address names the user's own files or exists
// only in this browser ("file:", "about:", "data:", "blob:", any letter case).
bool is_local_page(std::string_view address);

}  // namespace pelko
