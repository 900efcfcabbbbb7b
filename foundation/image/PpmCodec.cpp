/*
 * Reads Netpbm P6 and P2 into a RasterImage as B, G, R, A with alpha 255, and writes any image as
 * 8-bit P6. Reader pulls single bytes to parse the magic, the header numbers and P2's text
 * samples, while P6 rows are read in blocks with read_exact. Before allocating, each format passes
 * can_follow the least byte count its pixel data can take. The PpmCodec methods turn IOException
 * and bad_alloc into false.
 */
#include "foundation/image/PpmCodec.h"

#include <cstdio>
#include <cstring>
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

// Largest maximum value accepted; above 255 P6 samples take two bytes, high byte first.
constexpr std::uint32_t kLargestMaxValue = 65535;
// Cap on every header number and text sample, checked digit by digit, so the 64-bit accumulator
// cannot overflow.
constexpr std::uint32_t kLargestNumber = 1u << 30;

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads the header and the text samples one byte at a time through the stream's own buffer.
class Reader {
public:
    explicit Reader(BaseIStream& in) : in_(in) {}

    // -1 at the end of the data.
    int get() {
        unsigned char c = 0;
        return in_.read(&c, 1) == 1 ? c : -1;
    }

    // A decimal number after white space and "#" comments (which run to the end of the
    // line). The byte that ends the number is consumed; false when there is no number.
    bool number(std::uint32_t& value) {
        // Any mix of white space and "#" comment lines may come before the digits.
        int c = get();
        for (;;) {
            if (c == '#') {
                while (c != '\n' && c != '\r' && c != -1) c = get();
            } else if (is_space(c)) {
                c = get();
            } else {
                break;
            }
        }
        if (c < '0' || c > '9') return false;
        std::uint64_t result = 0;
        while (c >= '0' && c <= '9') {
            result = result * 10 + static_cast<std::uint32_t>(c - '0');
            // Checked after every digit, so a long run of digits fails as soon as the value passes
            // 2^30.
            if (result > kLargestNumber) return false;
            c = get();
        }
        // A number must end at white space, a comment or the end of the data: "12x" is refused.
        if (c != -1 && !is_space(c) && c != '#') return false;
        if (c == '#') {
            while (c != '\n' && c != '\r' && c != -1) c = get();
        }
        value = static_cast<std::uint32_t>(result);
        return true;
    }

private:
    BaseIStream& in_;
};

std::uint8_t rescale(std::uint32_t sample, std::uint32_t max_value) {
    if (max_value == 255) return static_cast<std::uint8_t>(sample);
    // Rounded scaling to 0-255: for max_value 65535 and sample 32768, (32768 * 255 + 32767) /
    // 65535 = 128.
    return static_cast<std::uint8_t>((std::uint64_t{sample} * 255 + max_value / 2) / max_value);
}

bool decode_ppm(BaseIStream& in, RasterImage& image) {
    Reader reader(in);
    if (reader.get() != 'P') return false;
    const int kind = reader.get();
    if (kind != '6' && kind != '2') return false;
    std::uint32_t width = 0, height = 0, max_value = 0;
    if (!reader.number(width) || !reader.number(height) || !reader.number(max_value)) return false;
    // max_value 0 would divide by zero in rescale.
    if (!image_size_acceptable(width, height) || max_value == 0 || max_value > kLargestMaxValue) return false;

    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (kind == '6') {
        const std::uint64_t sample_bytes = max_value < 256 ? 1 : 2;
        // For example, 100 x 50 pixels with max_value 255 need 100 * 50 * 3 * 1 = 15000 bytes.
        if (!can_follow(in, pixels * 3 * sample_bytes)) return false;
        image.create(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
        std::vector<std::uint8_t> row(static_cast<std::size_t>(width * 3 * sample_bytes));
        for (std::int32_t y = 0; y < image.height(); ++y) {
            if (!read_exact(in, row.data(), row.size())) return false;
            std::uint8_t* d = image.pixel(0, y);
            for (std::uint32_t x = 0; x < width; ++x, d += 4) {
                for (int c = 0; c < 3; ++c) {
                    // Byte offset of channel c of pixel x within the row.
                    const std::size_t at = (x * 3 + static_cast<std::uint32_t>(c)) * sample_bytes;
                    std::uint32_t sample =
                        sample_bytes == 1 ? row[at] : (std::uint32_t{row[at]} << 8) | row[at + 1];
                    // P6 samples above max_value are clamped, whereas a P2 sample above it is
                    // refused.
                    if (sample > max_value) sample = max_value;
                    // The file's R, G, B are stored reversed as B, G, R.
                    d[2 - c] = rescale(sample, max_value);
                }
                d[3] = 255;
            }
        }
        return true;
    }
    // P2: one decimal sample per pixel, each followed by white space (the last may end the file).
    if (!can_follow(in, pixels * 2 - 1)) return false;
    image.create(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    for (std::int32_t y = 0; y < image.height(); ++y) {
        std::uint8_t* d = image.pixel(0, y);
        for (std::uint32_t x = 0; x < width; ++x, d += 4) {
            std::uint32_t sample = 0;
            if (!reader.number(sample) || sample > max_value) return false;
            // Grey is spread to all three colour bytes.
            d[0] = d[1] = d[2] = rescale(sample, max_value);
            d[3] = 255;
        }
    }
    return true;
}

bool encode_ppm(BaseOStream& out, const RasterImage& source) {
    if (source.empty()) return false;
    char header[64];
    // Output is always 8-bit: P6 with maximum value 255.
    std::snprintf(header, sizeof header, "P6 %d %d 255\n", static_cast<int>(source.width()),
                  static_cast<int>(source.height()));
    if (!out.write(header, std::strlen(header))) return false;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(source.width()) * 3);
    for (std::int32_t y = 0; y < source.height(); ++y) {
        const std::uint8_t* s = source.pixel(0, y);
        std::uint8_t* d = row.data();
        for (std::int32_t x = 0; x < source.width(); ++x, s += 4, d += 3) {
            // Reorders B, G, R, A to R, G, B and drops alpha.
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
        if (!out.write(row.data(), row.size())) return false;
    }
    return true;
}

}  // namespace

PpmCodec::PpmCodec(RasterImage& image) : ImageCodec(image) {}

bool PpmCodec::decode(BaseIStream& in) {
    try {
        return decode_ppm(in, image());
    } catch (const IOException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool PpmCodec::encode(BaseOStream& out) {
    try {
        return encode_ppm(out, image());
    } catch (const IOException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace tarn
