/*
 * Reads a picture's width and height straight from its PNG or JPEG header, and decodes the pixels
 * once, after checking that size against the image limits and the caller's pixel budget. Copies
 * share the byte string and the `Decoded` record, so a decode through one copy, or a failure that
 * is not retried, is seen by all of them. `encode_png` fills that record at once with the source
 * pixels.
 */
#include "memo/Picture.h"

#include "foundation/image/ImageIO.h"
#include "foundation/image/ImageLimits.h"
#include "foundation/image/JpegCodec.h"
#include "foundation/image/PngCodec.h"
#include "foundation/stream/IOException.h"
#include "foundation/stream/MemoryStream.h"

namespace memo {

namespace {

// Assumes the caller has checked that all `bytes` bytes from `at` lie in the string; for example,
// bytes 0x01 0x2C read as 300.
std::uint32_t big_endian(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return value;
}

std::optional<Picture::Size> png_size(const std::string& b) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    // The 8-byte signature is followed by the first chunk's 4-byte length and 4-byte type, which
    // must be IHDR; width and height follow at 16 and 20, hence at least 24 bytes.
    if (b.size() < 24 || b.compare(0, 8, kSignature, 8) != 0 || b.compare(12, 4, "IHDR") != 0) return std::nullopt;
    return Picture::Size{big_endian(b, 16, 4), big_endian(b, 20, 4)};
}

// Walks the segments to the first frame header; every length is checked against the bytes.
std::optional<Picture::Size> jpeg_size(const std::string& b) {
    if (b.size() < 4 || static_cast<unsigned char>(b[0]) != 0xFF || static_cast<unsigned char>(b[1]) != 0xD8)
        return std::nullopt;
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
        if (static_cast<unsigned char>(b[at]) != 0xFF) return std::nullopt;
        unsigned marker = static_cast<unsigned char>(b[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        // These markers are two bytes alone, with no length field after them.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {  // no length
            at += 2;
            continue;
        }
        std::size_t length = big_endian(b, at + 2, 2);
        // The length counts its own two bytes but not the marker's, so the segment ends at `at` +
        // 2 + `length`.
        if (length < 2 || at + 2 + length > b.size()) return std::nullopt;
        // Start-of-frame markers, excluding 0xC4, 0xC8 and 0xCC, which are other segments.
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7) return std::nullopt;
            // The frame header holds the precision at `at` + 4, the height at `at` + 5 and the
            // width at `at` + 7; `length` of at least 7 keeps all of these in range.
            return Picture::Size{big_endian(b, at + 7, 2), big_endian(b, at + 5, 2)};
        }
        at += 2 + length;
    }
    return std::nullopt;
}

const std::string& no_bytes() {
    static const std::string empty;
    return empty;
}

}  // namespace

Picture::Picture(Format format, std::string bytes)
    : format_(format),
      bytes_(std::make_shared<const std::string>(std::move(bytes))),
      decoded_(std::make_shared<Decoded>()) {}

Picture Picture::encode_png(const tarn::RasterImage& image, bool keep_alpha) {
    if (image.empty()) return {};
    tarn::MemoryStream out;
    // Encoding only reads the picture; the codec's target is non-const for decoding.
    tarn::PngCodec codec(const_cast<tarn::RasterImage&>(image), keep_alpha);
    tarn::write_image(out, codec);
    Picture picture(Format::Png, std::string(out.bytes()));
    // Marks the source pixels as already decoded, so drawing the new picture needs no decode of
    // its PNG.
    picture.decoded_->tried = true;
    picture.decoded_->image = std::make_shared<const tarn::RasterImage>(image);
    return picture;
}

const std::string& Picture::bytes() const { return bytes_ ? *bytes_ : no_bytes(); }

std::optional<Picture::Size> Picture::size() const {
    if (empty()) return std::nullopt;
    switch (format_) {
    case Format::Png: return png_size(*bytes_);
    case Format::Jpeg: return jpeg_size(*bytes_);
    case Format::None: break;
    }
    return std::nullopt;
}

const tarn::RasterImage* Picture::decoded(std::uint64_t& budget) const {
    if (empty() || !decoded_) return nullptr;
    // An earlier attempt answers from the cache, including a null for a failure, and charges no
    // budget.
    if (decoded_->tried) return decoded_->image.get();
    auto claimed = size();
    // A header with no size, or a size beyond the image limits, fails for good.
    if (!claimed || !tarn::image_size_acceptable(claimed->width, claimed->height)) {
        decoded_->tried = true;
        return nullptr;
    }
    std::uint64_t pixels = std::uint64_t{claimed->width} * claimed->height;
    // Leaves `tried` unset so a later call may decode; with a budget of 1000000, a 1200×900
    // picture (1080000 pixels) returns null and the budget stays at 1000000.
    if (pixels > budget) return nullptr;  // another package, or a smaller picture, may fit
    decoded_->tried = true;
    auto image = std::make_shared<tarn::RasterImage>();
    try {
        tarn::MemoryStream in(*bytes_);
        if (format_ == Format::Png) {
            tarn::PngCodec codec(*image, true);
            tarn::read_image(in, codec);
        } else {
            tarn::JpegCodec codec(*image);
            tarn::read_image(in, codec);
        }
    } catch (const tarn::IOException&) {
        // A decode that throws keeps `tried` set and the image null, so it is never attempted
        // again, and the budget is not charged.
        return nullptr;
    }
    budget -= pixels;
    decoded_->image = std::move(image);
    return decoded_->image.get();
}

}  // namespace memo
