/*
 * Reads and writes uncompressed true-colour Targa into a RasterImage. Decoding checks the 18-byte
 * header, skips the identification field and colour map, and converts each row to four-byte
 * pixels. Encoding writes a minimal header and then the rows bottom to top. The public methods
 * turn stream and allocation exceptions into false.
 */
#include "foundation/image/TgaCodec.h"

#include <new>
#include <vector>

#include "foundation/image/CodecBytes.h"
#include "foundation/image/ImageLimits.h"
#include "foundation/image/RasterImage.h"
#include "foundation/stream/BaseOStream.h"
#include "foundation/stream/IOException.h"

namespace tarn {

using namespace codec_bytes;

namespace {

constexpr std::size_t kHeaderSize = 18;
constexpr std::uint8_t kTrueColor = 2;

// Repeats the top three bits in the low bits, so 31 becomes 255, 16 becomes 132 and 0 stays 0.
std::uint8_t expand5(std::uint32_t value) { return static_cast<std::uint8_t>((value << 3) | (value >> 2)); }

bool decode_tga(BaseIStream& in, RasterImage& image) {
    std::uint8_t header[kHeaderSize];
    if (!read_exact(in, header, sizeof header)) return false;
    // Colour-mapped and run-length types are refused.
    if (header[2] != kTrueColor) return false;
    const std::uint32_t width = get_u16(header + 12);
    const std::uint32_t height = get_u16(header + 14);
    const std::uint32_t bits = header[16];
    if (bits != 16 && bits != 24 && bits != 32) return false;
    if (!image_size_acceptable(width, height)) return false;

    // The identification field and any colour map come before the pixels; they are not
    // used, but must be stepped over.
    const std::uint32_t id_length = header[0];
    // The map length counts only when the map-type byte is nonzero; entry bits round up to bytes,
    // so 15 bits give 2 and 24 give 3.
    const std::uint32_t map_length = header[1] != 0 ? get_u16(header + 5) : 0;
    const std::uint32_t map_entry_bytes = (header[7] + 7u) / 8;
    if (!skip(in, id_length + std::uint64_t{map_length} * map_entry_bytes)) return false;

    const std::uint32_t bytes = bits / 8;
    const std::uint64_t stride = std::uint64_t{width} * bytes;
    if (!can_follow(in, stride * height)) return false;
    // create zeroes the pixels, so a read that fails part way leaves the remaining rows
    // transparent black, and the call still returns false.
    image.create(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    std::vector<std::uint8_t> row(static_cast<std::size_t>(stride));
    for (std::int32_t y = 0; y < image.height(); ++y) {
        if (!read_exact(in, row.data(), row.size())) return false;
        std::uint8_t* d = image.pixel(0, y);
        const std::uint8_t* s = row.data();
        for (std::uint32_t x = 0; x < width; ++x, d += 4, s += bytes) {
            if (bits == 16) {
                // Bits 0 to 4 hold blue, 5 to 9 green and 10 to 14 red; bit 15 is ignored and
                // alpha becomes opaque.
                const std::uint32_t value = get_u16(s);
                d[0] = expand5(value & 0x1F);
                d[1] = expand5((value >> 5) & 0x1F);
                d[2] = expand5((value >> 10) & 0x1F);
                d[3] = 255;
            } else {
                // File bytes already come in blue, green, red (alpha) order, matching the image
                // layout.
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = bits == 32 ? s[3] : 255;
            }
        }
    }
    return true;
}

bool encode_tga(BaseOStream& out, const RasterImage& source, int bits) {
    if (bits != 16 && bits != 24 && bits != 32) return false;
    // Width and height must fit the header's 16-bit fields.
    if (source.empty() || source.width() > 0xFFFF || source.height() > 0xFFFF) return false;
    // No identification field or colour map is written, and the descriptor byte stays 0.
    std::uint8_t header[kHeaderSize] = {};
    header[2] = kTrueColor;
    put_u16(header + 12, static_cast<std::uint32_t>(source.width()));
    put_u16(header + 14, static_cast<std::uint32_t>(source.height()));
    header[16] = static_cast<std::uint8_t>(bits);
    if (!out.write(header, sizeof header)) return false;

    const auto bytes = static_cast<std::size_t>(bits / 8);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(source.width()) * bytes);
    for (std::int32_t y = source.height() - 1; y >= 0; --y) {
        const std::uint8_t* s = source.pixel(0, y);
        std::uint8_t* d = row.data();
        for (std::int32_t x = 0; x < source.width(); ++x, s += 4, d += bytes) {
            if (bits == 16) {
                // Keeps the top five bits of each colour (red 200 becomes 25) and drops alpha.
                put_u16(d,
                        static_cast<std::uint32_t>(((s[2] >> 3) << 10) | ((s[1] >> 3) << 5) | (s[0] >> 3)));
            } else {
                // Copies the first 3 or 4 bytes, so 24-bit output drops alpha.
                for (std::size_t c = 0; c < bytes; ++c) d[c] = s[c];
            }
        }
        if (!out.write(row.data(), row.size())) return false;
    }
    return true;
}

}  // namespace

TgaCodec::TgaCodec(RasterImage& image, int bits) : ImageCodec(image), bits_(bits) {}

bool TgaCodec::decode(BaseIStream& in) {
    try {
        return decode_tga(in, image());
    } catch (const IOException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool TgaCodec::encode(BaseOStream& out) {
    try {
        return encode_tga(out, image(), bits_);
    } catch (const IOException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace tarn
