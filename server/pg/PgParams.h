#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// The parameters of one statement ($1, $2, ...), all sent in binary form: bytes go as
// bytea unchanged (Shift_JIS addresses and names are never converted), text as UTF-8,
// numbers in network order. Outside input only ever travels here, never in the SQL text.
class PgParams {
public:
    PgParams& bytes(std::string_view value);
    PgParams& text(std::string_view value);
    PgParams& int64(std::int64_t value);
    PgParams& int32(std::int32_t value);

    int count() const { return static_cast<int>(values_.size()); }
    const unsigned int* types() const { return types_.data(); }
    // Pointers into this object: valid while it lives and is not changed.
    std::vector<const char*> values() const;
    const int* lengths() const { return lengths_.data(); }
    const int* formats() const { return formats_.data(); }

private:
    PgParams& add(unsigned int type, std::string value);

    std::vector<unsigned int> types_;
    std::vector<std::string> values_;
    std::vector<int> lengths_;
    std::vector<int> formats_;
};

}  // namespace server
