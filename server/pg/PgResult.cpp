/*
 * Reads one libpq result in binary form, owning the PGresult and clearing it once. Each typed
 * getter goes through `value`, which throws PgError when the cell is null or out of range, not
 * binary, of another type, or of the wrong byte length.
 */
#include "server/pg/PgResult.h"

#include <libpq-fe.h>

#include "server/pg/PgError.h"
#include "server/pg/PgTypes.h"

namespace server {

namespace {
// Most significant byte first, so 00 00 01 02 gives 258.
std::uint64_t from_big_endian(std::string_view bytes) {
    std::uint64_t value = 0;
    for (char c : bytes) value = (value << 8) | static_cast<unsigned char>(c);
    return value;
}
}  // namespace

PgResult::~PgResult() {
    if (result_ != nullptr) PQclear(result_);
}

PgResult& PgResult::operator=(PgResult&& other) noexcept {
    if (this != &other) {
        // The old result is cleared before taking the other's; the moved-from object is left empty
        // so its destructor clears nothing.
        if (result_ != nullptr) PQclear(result_);
        result_ = other.result_;
        other.result_ = nullptr;
    }
    return *this;
}

int PgResult::rows() const { return result_ != nullptr ? PQntuples(result_) : 0; }

// A cell outside the result counts as null, so `value` throws instead of reading past the end.
bool PgResult::is_null(int row, int column) const {
    return result_ == nullptr || row >= rows() || column >= PQnfields(result_) ||
           PQgetisnull(result_, row, column);
}

std::string_view PgResult::value(int row, int column, unsigned int type, std::size_t size) const {
    if (is_null(row, column)) throw PgError("a value the store needs is missing", "", false);
    if (PQfformat(result_, column) != 1 || PQftype(result_, column) != type)
        throw PgError("a column of the store has an unexpected type", "", false);
    std::string_view bytes(PQgetvalue(result_, row, column),
                           static_cast<std::size_t>(PQgetlength(result_, row, column)));
    if (size != 0 && bytes.size() != size)
        throw PgError("a value of the store has an unexpected size", "", false);
    return bytes;
}

// Text columns are accepted as well as bytea, so a caller reads either with one getter.
std::string_view PgResult::bytes(int row, int column) const {
    if (result_ != nullptr && column < PQnfields(result_) && PQftype(result_, column) == pg_type::kText)
        return value(row, column, pg_type::kText, 0);
    return value(row, column, pg_type::kBytea, 0);
}

std::int64_t PgResult::int64(int row, int column) const {
    return static_cast<std::int64_t>(from_big_endian(value(row, column, pg_type::kInt8, 8)));
}

std::int32_t PgResult::int32(int row, int column) const {
    // Goes through uint32 so that FF FF FF FF gives -1.
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(from_big_endian(value(row, column, pg_type::kInt4, 4))));
}

// A boolean arrives as one byte; any non-zero value is true.
bool PgResult::boolean(int row, int column) const { return value(row, column, pg_type::kBool, 1)[0] != 0; }

}  // namespace server
