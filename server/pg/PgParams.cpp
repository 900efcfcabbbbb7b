/*
 * Collects one statement's parameters in four parallel vectors of type, value, length and format.
 * `add` grows all four together, so the arrays handed to libpq line up index by index.
 */
#include "server/pg/PgParams.h"

#include "server/pg/PgTypes.h"

namespace server {

namespace {
// Writes the low byte last. For example, 0x0102 in 4 bytes gives 00 00 01 02.
std::string big_endian(std::uint64_t value, int bytes) {
    std::string out(static_cast<std::size_t>(bytes), '\0');
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        out[static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
    return out;
}
}  // namespace

PgParams& PgParams::add(unsigned int type, std::string value) {
    types_.push_back(type);
    lengths_.push_back(static_cast<int>(value.size()));
    // Format 1 is binary, for every parameter, text included.
    formats_.push_back(1);
    values_.push_back(std::move(value));
    return *this;
}

PgParams& PgParams::bytes(std::string_view value) { return add(pg_type::kBytea, std::string(value)); }

PgParams& PgParams::text(std::string_view value) { return add(pg_type::kText, std::string(value)); }

PgParams& PgParams::int64(std::int64_t value) {
    // A negative value keeps its two's-complement bits through the unsigned cast: -1 becomes eight
    // 0xFF bytes.
    return add(pg_type::kInt8, big_endian(static_cast<std::uint64_t>(value), 8));
}

PgParams& PgParams::int32(std::int32_t value) {
    return add(pg_type::kInt4, big_endian(static_cast<std::uint32_t>(value), 4));
}

std::vector<const char*> PgParams::values() const {
    std::vector<const char*> pointers;
    pointers.reserve(values_.size());
    for (const std::string& value : values_) pointers.push_back(value.data());
    return pointers;
}

}  // namespace server
