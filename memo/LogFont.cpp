/*
 * Converts the 60-byte font record to and from streams: `write` emits the five 32-bit values, the
 * eight flag bytes and the 32-byte face in the order `read` takes them apart by offset (values at
 * 0 to 19, flags at 20 to 27, face at 28), and `face` and `set_face` move the name between the
 * fixed array and a string.
 */
#include "memo/LogFont.h"

#include <algorithm>
#include <cstring>

#include "foundation/stream/Coding.h"

namespace memo {

std::string LogFont::face() const { return std::string(face_name, strnlen(face_name, kFaceSize)); }

void LogFont::set_face(const std::string& name) {
    // Zeroed first so the bytes after a shorter name are NUL and equal names give equal records; a
    // 40-byte name keeps its first 31 bytes.
    std::memset(face_name, 0, kFaceSize);
    std::memcpy(face_name, name.data(), std::min(name.size(), kFaceSize - 1));
}

void LogFont::write(tarn::BaseOStream& out) const {
    out << height << width << escapement << orientation << weight;
    const std::uint8_t flags[8] = {italic,   underline,      strike_out, char_set,
                                   out_precision, clip_precision, quality,    pitch_and_family};
    out.write(flags, sizeof flags);
    out.write(face_name, kFaceSize);
}

bool LogFont::read(tarn::BaseIStream& in) {
    std::uint8_t bytes[kSize];
    if (in.read(bytes, kSize) < kSize) return false;
    height = tarn::get_i32(bytes);
    width = tarn::get_i32(bytes + 4);
    escapement = tarn::get_i32(bytes + 8);
    orientation = tarn::get_i32(bytes + 12);
    weight = tarn::get_i32(bytes + 16);
    italic = bytes[20];
    underline = bytes[21];
    strike_out = bytes[22];
    char_set = bytes[23];
    out_precision = bytes[24];
    clip_precision = bytes[25];
    quality = bytes[26];
    pitch_and_family = bytes[27];
    std::memcpy(face_name, bytes + 28, kFaceSize);
    return true;
}

}  // namespace memo
