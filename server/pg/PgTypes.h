#pragma once

namespace server::pg_type {

// The type OIDs of the built-in types the stores bind and read (fixed in every PostgreSQL;
// their names live in the server's headers, which clients do not install).
constexpr unsigned int kBool = 16;
constexpr unsigned int kBytea = 17;
constexpr unsigned int kInt8 = 20;
constexpr unsigned int kInt4 = 23;
constexpr unsigned int kText = 25;

}  // namespace server::pg_type
