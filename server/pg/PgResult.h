#pragma once

#include <cstdint>
#include <string>
#include <string_view>

typedef struct pg_result PGresult;

namespace server {

// The rows of one statement, read in binary form (as `PgConnection::exec` asks for them).
// Owns its PGresult. A getter checks the column's type and size and throws PgError for a
// value it cannot read, so a changed column never turns into garbage.
class PgResult {
public:
    PgResult() = default;
    explicit PgResult(PGresult* result) : result_(result) {}
    ~PgResult();
    PgResult(PgResult&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
    PgResult& operator=(PgResult&& other) noexcept;
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;

    int rows() const;
    bool is_null(int row, int column) const;
    // bytea and text: the bytes as stored.
    std::string_view bytes(int row, int column) const;
    std::int64_t int64(int row, int column) const;
    std::int32_t int32(int row, int column) const;
    bool boolean(int row, int column) const;

private:
    std::string_view value(int row, int column, unsigned int type, std::size_t size) const;

    PGresult* result_ = nullptr;
};

}  // namespace server
