/*
 * Shared helpers for the image tests. There are builders for test pictures, accessors that copy
 * pixels or whole buffers into byte vectors in the image's B, G, R, A order, and a per-channel
 * difference measure. Two stream doubles stand in for real streams: an input that runs out after
 * fixed bytes, and an output that records each write and stops accepting data past a byte limit.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/image/RasterImage.h"
#include "foundation/stream/BaseIStream.h"
#include "foundation/stream/BaseOStream.h"

namespace image_fixtures {

// A picture whose every pixel differs from its neighbours in all four channels.
inline tarn::RasterImage gradient(std::int32_t width, std::int32_t height, bool opaque = false) {
    tarn::RasterImage image(width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            // Channels wrap modulo 256 through the cast; pixel (2,1) gets 15, 16, 11 and, when
            // translucent, alpha 252.
            p[0] = static_cast<std::uint8_t>(x * 7 + y);
            p[1] = static_cast<std::uint8_t>(y * 13 + 3);
            p[2] = static_cast<std::uint8_t>(x * 3 + y * 5);
            p[3] = opaque ? 255 : static_cast<std::uint8_t>(255 - x - y);
        }
    }
    return image;
}

inline tarn::RasterImage filled(std::int32_t width, std::int32_t height, std::uint8_t b, std::uint8_t g,
                                std::uint8_t r, std::uint8_t a) {
    tarn::RasterImage image(width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = b;
            p[1] = g;
            p[2] = r;
            p[3] = a;
        }
    }
    return image;
}

// Copies the whole buffer, byte_size() bytes, so two images compare equal only if every channel
// matches.
inline std::vector<std::uint8_t> bytes_of(const tarn::RasterImage& image) {
    return std::vector<std::uint8_t>(image.data(), image.data() + image.byte_size());
}

// Four bytes from the pixel at (x, y) in stored order, so vectors can be compared with EXPECT_EQ.
inline std::vector<std::uint8_t> pixel_of(const tarn::RasterImage& image, std::int32_t x, std::int32_t y) {
    const std::uint8_t* p = image.pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// Largest difference of any channel; sizes must match.
inline int max_difference(const tarn::RasterImage& a, const tarn::RasterImage& b, bool with_alpha = true) {
    int worst = 0;
    // Walks a's bytes and reads b at the same index, so b must be at least as large; with_alpha
    // false skips every fourth byte, the alpha of each pixel.
    for (std::size_t i = 0; i < a.byte_size(); ++i) {
        if (!with_alpha && i % 4 == 3) continue;
        worst = std::max(worst, std::abs(a.data()[i] - b.data()[i]));
    }
    return worst;
}

// Input that delivers `bytes` and then fails the way a broken socket does (IOException).
class BreakingInput : public tarn::BaseIStream {
public:
    explicit BreakingInput(std::string bytes) : bytes_(std::move(bytes)) {}

protected:
    // Hands out at most `capacity` bytes per call and returns the end of what it copied; once
    // every byte has gone it returns nullptr on every later call.
    char* read_raw(char* buffer, std::size_t capacity) override {
        if (position_ >= bytes_.size()) return nullptr;
        const std::size_t n = std::min(capacity, bytes_.size() - position_);
        std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        return buffer + n;
    }

private:
    std::string bytes_;
    std::size_t position_ = 0;
};

// Output that keeps what it is given, records each write's size, and refuses everything
// after `capacity` bytes.
class RecordingOutput : public tarn::BaseOStream {
public:
    explicit RecordingOutput(std::size_t capacity = SIZE_MAX)
        : BaseOStream(false, false), capacity_(capacity) {}
    std::vector<std::size_t> writes;
    std::string bytes;

protected:
    bool write_raw(const char* data, std::size_t count) override {
        // A write that would pass the limit is refused whole: nothing of it is kept and it is not
        // added to `writes`. With capacity 10 and 8 bytes stored, a 4-byte write fails.
        if (bytes.size() + count > capacity_) return false;
        writes.push_back(count);
        bytes.append(data, count);
        return true;
    }

private:
    std::size_t capacity_;
};

}  // namespace image_fixtures
