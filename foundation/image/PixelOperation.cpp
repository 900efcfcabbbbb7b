/*
 * Supplies the four pixel rules as function-local statics behind the factory functions, so each is
 * built once on first use. Callers hold a reference and call apply once per pixel, working on the
 * destination's four bytes in place.
 */
#include "foundation/image/PixelOperation.h"

#include <algorithm>
#include <cstring>

namespace tarn {

namespace {

class CopyOperation final : public PixelOperation {
public:
    void apply(std::uint8_t* d, const std::uint8_t* s) const override { std::memcpy(d, s, 4); }
};

class AddOperation final : public PixelOperation {
public:
    void apply(std::uint8_t* d, const std::uint8_t* s) const override {
        // The sum is taken as int, so 200 + 100 = 300 is clamped to 255 before narrowing to a
        // byte.
        for (int c = 0; c < 4; ++c) d[c] = static_cast<std::uint8_t>(std::min(255, d[c] + s[c]));
    }
};

class SubtractOperation final : public PixelOperation {
public:
    void apply(std::uint8_t* d, const std::uint8_t* s) const override {
        for (int c = 0; c < 4; ++c) d[c] = static_cast<std::uint8_t>(std::max(0, d[c] - s[c]));
    }
};

class BlendOperation final : public PixelOperation {
public:
    void apply(std::uint8_t* d, const std::uint8_t* s) const override {
        // An opaque source (255) is taken as 256 so the shift by 8 returns it exactly: d = 10, s =
        // 200 gives (10 * 0 + 200 * 256) >> 8 = 200.
        const int a = s[3] == 255 ? 256 : s[3];
        for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>((d[c] * (256 - a) + s[c] * a) >> 8);
        d[3] = static_cast<std::uint8_t>(std::min(255, d[3] + s[3]));
    }
};

}  // namespace

const PixelOperation& PixelOperation::copy() {
    static const CopyOperation instance;
    return instance;
}

const PixelOperation& PixelOperation::add() {
    static const AddOperation instance;
    return instance;
}

const PixelOperation& PixelOperation::subtract() {
    static const SubtractOperation instance;
    return instance;
}

const PixelOperation& PixelOperation::blend() {
    static const BlendOperation instance;
    return instance;
}

}  // namespace tarn
