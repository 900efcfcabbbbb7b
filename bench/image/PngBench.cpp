// PNG encode and decode of a 1024 x 1024 picture through our codec and streams, against
// direct libpng calls doing the same work (RGBA, level 9, all filters, B, G, R, A rows in
// memory) in the same run. Goal: the codec within 10 % of the direct calls.
// Run: build/bin/bench_png
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/image/PngCodec.h"
#include "foundation/image/RasterImage.h"
#include "foundation/stream/MemoryStream.h"

namespace {

constexpr std::int32_t kSide = 1024;

// Smooth gradients with a little noise: compresses like a photo, not like a flat fill.
const tarn::RasterImage& picture() {
    static const tarn::RasterImage image = [] {
        tarn::RasterImage made(kSide, kSide);
        std::uint32_t seed = 12345;
        for (std::int32_t y = 0; y < kSide; ++y) {
            for (std::int32_t x = 0; x < kSide; ++x) {
                seed = seed * 1103515245u + 12345u;
                const auto noise = static_cast<int>((seed >> 16) & 7);
                std::uint8_t* p = made.pixel(x, y);
                p[0] = static_cast<std::uint8_t>(x / 4 + noise);
                p[1] = static_cast<std::uint8_t>(y / 4 + noise);
                p[2] = static_cast<std::uint8_t>((x + y) / 8 + noise);
                p[3] = static_cast<std::uint8_t>(255 - x / 8);
            }
        }
        return made;
    }();
    return image;
}

std::string encoded_picture() {
    tarn::RasterImage copy = picture();
    tarn::PngCodec codec(copy, true);
    tarn::MemoryStream out;
    codec.encode(out);
    return std::string(out.bytes());
}

// ---- direct libpng, the baseline ----

struct MemoryReader {
    const std::string* bytes;
    std::size_t position;
};

void append(png_structp png, png_bytep data, std::size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void take(png_structp png, png_bytep data, std::size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (reader->bytes->size() - reader->position < length) png_error(png, "short");
    std::memcpy(data, reader->bytes->data() + reader->position, length);
    reader->position += length;
}

bool direct_encode(png_structp png, png_infop info, std::string* out, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, append, nullptr);
    png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_write_info(png, info);
    png_set_bgr(png);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

bool direct_decode(png_structp png, png_infop info, MemoryReader* reader, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, reader, take);
    png_read_info(png, info);
    png_set_bgr(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

std::vector<png_bytep> rows_of(tarn::RasterImage& image) {
    std::vector<png_bytep> rows;
    for (std::int32_t y = 0; y < image.height(); ++y) rows.push_back(image.pixel(0, y));
    return rows;
}

// ---- benchmarks ----

void BM_EncodeCodec(benchmark::State& state) {
    tarn::RasterImage image = picture();
    for (auto _ : state) {
        tarn::PngCodec codec(image, true);
        tarn::MemoryStream out;
        if (!codec.encode(out)) state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(out.bytes().data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(image.byte_size()));
}

void BM_EncodeLibpng(benchmark::State& state) {
    tarn::RasterImage image = picture();
    std::vector<png_bytep> rows = rows_of(image);
    for (auto _ : state) {
        std::string out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        const bool ok = direct_encode(png, info, &out, rows.data());
        png_destroy_write_struct(&png, &info);
        if (!ok) state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(image.byte_size()));
}

void BM_DecodeCodec(benchmark::State& state) {
    const std::string file = encoded_picture();
    for (auto _ : state) {
        tarn::RasterImage image;
        tarn::MemoryStream in(file);
        tarn::PngCodec codec(image, true);
        if (!codec.decode(in)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image.data());
    }
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}

void BM_DecodeLibpng(benchmark::State& state) {
    const std::string file = encoded_picture();
    for (auto _ : state) {
        // Same allocations as the codec: a fresh image and a copy of the file's bytes.
        tarn::RasterImage image(kSide, kSide);
        const std::string bytes = file;
        std::vector<png_bytep> rows = rows_of(image);
        MemoryReader reader{&bytes, 0};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        const bool ok = direct_decode(png, info, &reader, rows.data());
        png_destroy_read_struct(&png, &info, nullptr);
        if (!ok) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image.data());
    }
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}

// Compare the CPU columns: the build machine is shared, so wall time wanders. Level-9
// encoding takes about a second, so those runs get a few iterations more than the default.
BENCHMARK(BM_EncodeCodec)->Unit(benchmark::kMillisecond)->MinTime(4.0);
BENCHMARK(BM_EncodeLibpng)->Unit(benchmark::kMillisecond)->MinTime(4.0);
BENCHMARK(BM_DecodeCodec)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLibpng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
