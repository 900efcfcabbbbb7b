// libFuzzer target: one picture codec (chosen when building: FUZZ_PNG, FUZZ_JPEG, FUZZ_BMP,
// FUZZ_PPM or FUZZ_TGA) decoding bytes a page, a package or a peer supplied. Decoding
// answers true or false and never crashes, raises or allocates past the picture limit;
// a decoded picture of modest size is encoded again and must decode to the same size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "foundation/image/BmpCodec.h"
#include "foundation/image/ImageLimits.h"
#include "foundation/image/JpegCodec.h"
#include "foundation/image/PngCodec.h"
#include "foundation/image/PpmCodec.h"
#include "foundation/image/RasterImage.h"
#include "foundation/image/TgaCodec.h"
#include "foundation/stream/MemoryStream.h"

namespace {

std::unique_ptr<tarn::ImageCodec> make_codec(tarn::RasterImage& image) {
#if defined(FUZZ_PNG)
    return std::make_unique<tarn::PngCodec>(image, true);
#elif defined(FUZZ_JPEG)
    return std::make_unique<tarn::JpegCodec>(image);
#elif defined(FUZZ_BMP)
    return std::make_unique<tarn::BmpCodec>(image);
#elif defined(FUZZ_PPM)
    return std::make_unique<tarn::PpmCodec>(image);
#elif defined(FUZZ_TGA)
    return std::make_unique<tarn::TgaCodec>(image);
#else
#error "define the codec to fuzz"
#endif
}

// Encoding a picture near the size limit takes long and finds nothing decoding did not.
constexpr std::int64_t kLargestReencoded = 256 * 256;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarn::RasterImage image;
    auto codec = make_codec(image);
    tarn::MemoryStream in(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!codec->decode(in)) return 0;
    if (!tarn::image_size_acceptable(image.width(), image.height())) std::abort();
    if (std::int64_t{image.width()} * image.height() > kLargestReencoded) return 0;

    tarn::MemoryStream encoded;
    if (!codec->encode(encoded)) std::abort();
    tarn::RasterImage again;
    auto second = make_codec(again);
    tarn::MemoryStream back(encoded.bytes());
    if (!second->decode(back)) std::abort();
    if (again.width() != image.width() || again.height() != image.height()) std::abort();
    return 0;
}
