/*
 * Decodes BMP files with info headers of 40 to 124 bytes, either uncompressed or with bit fields,
 * into a `RasterImage` whose pixels are four bytes in the order blue, green, red, alpha. It also
 * encodes uncompressed, bottom-up files of 8, 16, 24 or 32 bits. Header fields are read and
 * written as little-endian through the `codec_bytes` helpers. Reading goes in file order: headers,
 * masks, palette, a skip to the pixel offset, then the rows, and it returns false as soon as any
 * step fails. `BmpCodec` wraps both directions and turns I/O exceptions and allocation failure
 * into false.
 */
#include "foundation/image/BmpCodec.h"

#include <map>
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

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kLargestInfoHeader = 124;  // BITMAPV5HEADER
constexpr std::uint32_t kUncompressed = 0;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kPixelsPerMetre = 2834;  // 72 dots per inch

// One colour channel described by a bit mask of a 16- or 32-bit pixel.
struct Channel {
    // `shift` is the mask's number of trailing zero bits, and `max` is the mask shifted down to
    // bit 0. For 0x03E0, `shift` is 5 and `max` is 31.
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;

    explicit Channel(std::uint32_t m = 0) : mask(m) {
        if (mask == 0) return;
        while (((mask >> shift) & 1) == 0) ++shift;
        max = mask >> shift;
    }
    std::uint8_t extract(std::uint32_t pixel, std::uint8_t absent) const {
        if (max == 0) return absent;
        const std::uint64_t value = (pixel & mask) >> shift;
        // Scales the channel to 0..255 with rounding. For a 5-bit field, 31 gives (7905+15)/31 =
        // 255 and 16 gives 4095/31 = 132.
        return static_cast<std::uint8_t>((value * 255 + max / 2) / max);
    }
};

std::uint64_t row_size(std::int64_t width, std::uint32_t bits) {
    // Rows are padded to four bytes: width 3 at 24 bits needs 9 bytes and takes 12, and width 10
    // at 1 bit takes 4.
    return ((static_cast<std::uint64_t>(width) * bits + 31) / 32) * 4;
}

bool decode_bmp(BaseIStream& in, RasterImage& image) {
    // The buffer fits the largest accepted header and starts zeroed, so fields a shorter header
    // lacks read as 0.
    std::uint8_t header[kFileHeaderSize + kLargestInfoHeader] = {};
    // The first read covers the file header plus the info header's size field, which the read of
    // the remaining header depends on.
    if (!read_exact(in, header, kFileHeaderSize + 4)) return false;
    if (header[0] != 'B' || header[1] != 'M') return false;
    const std::uint32_t pixel_offset = get_u32(header + 10);
    const std::uint32_t info_size = get_u32(header + 14);
    if (info_size < kInfoHeaderSize || info_size > kLargestInfoHeader) return false;
    // `info_size` is at least 40 here, so `info_size - 4` cannot wrap.
    if (!read_exact(in, header + kFileHeaderSize + 4, info_size - 4)) return false;

    const std::uint8_t* info = header + kFileHeaderSize;
    const std::int64_t width = get_i32(info + 4);
    const std::int64_t stored_height = get_i32(info + 8);
    const std::uint32_t bits = get_u16(info + 14);
    const std::uint32_t compression = get_u32(info + 16);
    const std::uint32_t colors_used = get_u32(info + 32);
    // A negative stored height marks rows stored top to bottom.
    const bool top_down = stored_height < 0;
    const std::int64_t height = top_down ? -stored_height : stored_height;
    if (!image_size_acceptable(width, height)) return false;

    std::uint32_t consumed = kFileHeaderSize + info_size;
    // The defaults are the 5-5-5 layout used by 16-bit files without bit fields; an empty alpha
    // channel yields 255.
    Channel red(0x7C00), green(0x03E0), blue(0x001F), alpha;
    if (compression == kBitFields) {
        if (bits != 16 && bits != 32) return false;
        std::uint8_t masks[12];
        // Headers of 52 bytes or more carry the masks themselves, and those of 56 bytes or more
        // also carry an alpha mask. A 40-byte header is followed by 12 bytes of masks, which count
        // as consumed.
        if (info_size >= kInfoHeaderSize + 12) {
            std::copy(info + kInfoHeaderSize, info + kInfoHeaderSize + 12, masks);
            if (info_size >= kInfoHeaderSize + 16) alpha = Channel(get_u32(info + kInfoHeaderSize + 12));
        } else {
            if (!read_exact(in, masks, sizeof masks)) return false;
            consumed += sizeof masks;
        }
        red = Channel(get_u32(masks));
        green = Channel(get_u32(masks + 4));
        blue = Channel(get_u32(masks + 8));
    } else if (compression != kUncompressed) {
        return false;
    } else if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        return false;
    }

    std::uint8_t palette[256][4] = {};
    if (bits <= 8) {
        // A colour count of 0 means the full palette. A count above 2^bits is refused, which keeps
        // the reads inside the 256-entry array: 20 entries for a 4-bit file fail.
        const std::uint32_t entries = colors_used != 0 ? colors_used : (1u << bits);
        if (entries > (1u << bits)) return false;
        if (!read_exact(in, palette, entries * 4)) return false;
        consumed += entries * 4;
    }
    // The pixels start at the offset the file header names, never before what we read.
    if (pixel_offset < consumed || !skip(in, pixel_offset - consumed)) return false;

    const std::uint64_t stride = row_size(width, bits);
    // The total pixel byte count is checked with `can_follow` before the image is created.
    if (!can_follow(in, stride * static_cast<std::uint64_t>(height))) return false;
    image.create(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    std::vector<std::uint8_t> row(static_cast<std::size_t>(stride));
    // A 32-bit file without an alpha mask keeps the fourth byte only if some pixel uses it;
    // most writers leave it 0, which would make the picture invisible.
    const bool fourth_byte_alpha = bits == 32 && compression == kUncompressed;
    bool any_alpha = false;

    for (std::int64_t r = 0; r < height; ++r) {
        if (!read_exact(in, row.data(), row.size())) return false;
        // Bottom-up files store the last image row first: with height 3, file row 0 goes to y = 2.
        const auto y = static_cast<std::int32_t>(top_down ? r : height - 1 - r);
        std::uint8_t* d = image.pixel(0, y);
        const std::uint8_t* s = row.data();
        for (std::int64_t x = 0; x < width; ++x, d += 4) {
            if (bits <= 8) {
                const std::uint64_t bit = static_cast<std::uint64_t>(x) * bits;
                // Pixels are packed from the high bits down. At 4 bits, x = 0 takes the high
                // nibble of byte 0 and x = 1 the low nibble.
                const std::uint32_t index = (s[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                d[0] = palette[index][0];
                d[1] = palette[index][1];
                d[2] = palette[index][2];
                d[3] = 255;
            } else if (bits == 24) {
                // The file's 24-bit order is blue, green, red, the same order the image uses.
                d[0] = s[x * 3];
                d[1] = s[x * 3 + 1];
                d[2] = s[x * 3 + 2];
                d[3] = 255;
            } else {
                const std::uint32_t value = bits == 16 ? get_u16(s + x * 2) : get_u32(s + x * 4);
                if (fourth_byte_alpha) {
                    d[0] = s[x * 4];
                    d[1] = s[x * 4 + 1];
                    d[2] = s[x * 4 + 2];
                    d[3] = s[x * 4 + 3];
                    // The fourth byte is kept as alpha for now; the pass below decides whether it
                    // stands.
                    any_alpha = any_alpha || d[3] != 0;
                } else {
                    d[0] = blue.extract(value, 0);
                    d[1] = green.extract(value, 0);
                    d[2] = red.extract(value, 0);
                    d[3] = alpha.extract(value, 255);
                }
            }
        }
    }
    // When every fourth byte was 0, the whole image is made opaque.
    if (fourth_byte_alpha && !any_alpha) {
        for (std::int32_t y = 0; y < image.height(); ++y) {
            std::uint8_t* d = image.pixel(0, y);
            for (std::int32_t x = 0; x < image.width(); ++x) d[x * 4 + 3] = 255;
        }
    }
    return true;
}

bool encode_bmp(BaseOStream& out, const RasterImage& source, std::uint32_t bits) {
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    // An empty image is refused, as is any depth outside 8, 16, 24 and 32.
    if (source.empty()) return false;

    // Eight bits: the palette (always 256 entries, unused ones black) sits between the
    // headers and the pixels, so the pixel offset and file size count it.
    const RasterImage* pixels = &source;
    RasterImage quantized;
    std::map<std::uint32_t, std::uint8_t> index;
    std::vector<std::uint8_t> palette;
    if (bits == 8) {
        source.quantize_to(quantized);
        pixels = &quantized;
        palette.assign(256 * 4, 0);
        for (std::int32_t y = 0; y < quantized.height(); ++y) {
            for (std::int32_t x = 0; x < quantized.width(); ++x) {
                const std::uint8_t* p = quantized.pixel(x, y);
                // The key drops the alpha byte, so colours that differ only in alpha share one
                // palette slot.
                const std::uint32_t key = get_u32(p) & 0x00FFFFFF;
                if (index.count(key) != 0) continue;
                const auto slot = static_cast<std::uint8_t>(index.size());
                index.emplace(key, slot);
                // The check follows the insertion: the 257th colour's slot wraps to 0 in a byte,
                // but the function returns before that slot is written.
                if (index.size() > 256) return false;
                palette[slot * 4u] = p[0];
                palette[slot * 4u + 1] = p[1];
                palette[slot * 4u + 2] = p[2];
            }
        }
    }

    const std::uint64_t stride = row_size(source.width(), bits);
    // The pixel offset is 54 bytes, or 1078 with the 1024-byte palette.
    const auto pixel_offset = static_cast<std::uint32_t>(kFileHeaderSize + kInfoHeaderSize + palette.size());
    std::uint8_t header[kFileHeaderSize + kInfoHeaderSize] = {};
    header[0] = 'B';
    header[1] = 'M';
    // The file size is the offset plus one padded row per line.
    put_u32(header + 2,
            static_cast<std::uint32_t>(pixel_offset + stride * static_cast<std::uint64_t>(source.height())));
    put_u32(header + 10, pixel_offset);
    std::uint8_t* info = header + kFileHeaderSize;
    put_u32(info, kInfoHeaderSize);
    put_u32(info + 4, static_cast<std::uint32_t>(source.width()));
    // The height is written positive, so the file is bottom-up, and the rows are written from the
    // last image row. Compression and colour count stay 0 from the zeroed header, which means
    // uncompressed with a full palette.
    put_u32(info + 8, static_cast<std::uint32_t>(source.height()));
    put_u16(info + 12, 1);
    put_u16(info + 14, bits);
    put_u32(info + 24, kPixelsPerMetre);
    put_u32(info + 28, kPixelsPerMetre);
    if (!out.write(header, sizeof header)) return false;
    if (!palette.empty() && !out.write(palette.data(), palette.size())) return false;

    // Each row overwrites only its pixel bytes, so the padding bytes remain 0.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(stride), 0);
    for (std::int32_t y = source.height() - 1; y >= 0; --y) {
        const std::uint8_t* s = pixels->pixel(0, y);
        std::uint8_t* d = row.data();
        for (std::int32_t x = 0; x < source.width(); ++x, s += 4) {
            switch (bits) {
                case 8:
                    *d++ = index[get_u32(s) & 0x00FFFFFF];
                    break;
                case 16:
                    // This keeps the top 5 bits of each channel. Blue 255, green 128 and red 0
                    // give (16 << 5) | 31 = 543.
                    put_u16(d, static_cast<std::uint32_t>(((s[2] >> 3) << 10) | ((s[1] >> 3) << 5) |
                                                          (s[0] >> 3)));
                    d += 2;
                    break;
                case 24:
                    d[0] = s[0];
                    d[1] = s[1];
                    d[2] = s[2];
                    d += 3;
                    break;
                default:
                    // 32-bit output copies the alpha byte too; decoding keeps it only when some
                    // pixel's fourth byte is nonzero.
                    std::copy(s, s + 4, d);
                    d += 4;
                    break;
            }
        }
        if (!out.write(row.data(), row.size())) return false;
    }
    return true;
}

}  // namespace

BmpCodec::BmpCodec(RasterImage& image, int bits) : ImageCodec(image), bits_(bits) {}

bool BmpCodec::decode(BaseIStream& in) {
    try {
        // I/O and allocation failures surface as false, like any other format failure.
        return decode_bmp(in, image());
    } catch (const IOException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool BmpCodec::encode(BaseOStream& out) {
    try {
        // A negative depth becomes 0, which `encode_bmp` refuses.
        return encode_bmp(out, image(), static_cast<std::uint32_t>(bits_ < 0 ? 0 : bits_));
    } catch (const IOException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace tarn
