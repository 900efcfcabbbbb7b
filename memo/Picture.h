#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/image/RasterImage.h"

namespace memo {

// A picture of a package (a photo or the thumbnail) as the bytes it came in: PNG or JPEG.
// The bytes are stored and sent on unchanged, never re-encoded; only the browser decodes
// them, when it draws them. Copies share the bytes and the decoded pixels.
//
// Threads: a const picture may be read from any thread, but `decoded` belongs to one
// thread (the browser's user-interface thread): it fills a cache.
class Picture {
public:
    enum class Format { None, Png, Jpeg };

    struct Size {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    };

    Picture() = default;
    Picture(Format format, std::string bytes);
    // Encodes pixels as PNG (a pasted picture, a captured thumbnail). `keep_alpha` false
    // stores the colour channels only. An empty image gives an empty picture.
    static Picture encode_png(const tarn::RasterImage& image, bool keep_alpha);

    bool empty() const { return !bytes_ || bytes_->empty(); }
    Format format() const { return format_; }
    const std::string& bytes() const;

    // Width and height from the header, without decoding; nullopt when the bytes do not
    // begin as a PNG or JPEG of a known size.
    std::optional<Size> size() const;

    // The pixels, decoded on first use. Null when they do not decode, or when their size
    // is more than `budget` pixels (the budget is then left as it is); a first decode
    // takes its pixels off the budget.
    const tarn::RasterImage* decoded(std::uint64_t& budget) const;

private:
    struct Decoded {
        bool tried = false;
        std::shared_ptr<const tarn::RasterImage> image;
    };

    Format format_ = Format::None;
    std::shared_ptr<const std::string> bytes_;
    std::shared_ptr<Decoded> decoded_;  // shared by copies, like the bytes
};

}  // namespace memo
