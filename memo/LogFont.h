#pragma once

#include <cstdint>
#include <string>

#include "foundation/stream/BaseIStream.h"
#include "foundation/stream/BaseOStream.h"

namespace memo {

// The 60-byte logical-font record of text boxes, kept byte for byte as stored in packages:
// five 32-bit values, eight single bytes, a 32-byte NUL-terminated Shift_JIS face name.
struct LogFont {
    static constexpr std::size_t kSize = 60;
    static constexpr std::size_t kFaceSize = 32;

    std::int32_t height = 0;  // negative: character height in pixels
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 0;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strike_out = 0;
    std::uint8_t char_set = 0;
    std::uint8_t out_precision = 0;
    std::uint8_t clip_precision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitch_and_family = 0;
    char face_name[kFaceSize] = {};

    bool operator==(const LogFont&) const = default;

    std::string face() const;
    // Cuts a longer name so that the terminator always fits.
    void set_face(const std::string& name);

    void write(tarn::BaseOStream& out) const;
    // Fills the record from 60 bytes; false (record unchanged) when fewer are available.
    bool read(tarn::BaseIStream& in);
};

}  // namespace memo
