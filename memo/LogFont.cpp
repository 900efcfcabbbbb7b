#include "memo/LogFont.h"

#include <algorithm>
#include <cstring>

namespace memo {

std::string LogFont::face() const { return std::string(face_name, strnlen(face_name, kFaceSize)); }

void LogFont::set_face(const std::string& name) {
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
    unsigned char bytes[kSize];
    if (in.read(bytes, kSize) < kSize) return false;
    auto value = [&bytes](int at) {
        std::uint32_t v = static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
                          static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
                          static_cast<std::uint32_t>(bytes[at + 3]) << 24;
        return static_cast<std::int32_t>(v);
    };
    height = value(0);
    width = value(4);
    escapement = value(8);
    orientation = value(12);
    weight = value(16);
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
