/*
 * Streams a PNG one row at a time through libpng: begin writes the header, write_row hands one row
 * to libpng, finish writes the end and flushes. Every libpng call runs inside one of three small
 * functions that each set their own setjmp target, so an error in any phase returns false there
 * and PngRowWriter records it in failed_. The libpng structures live in State, created by begin
 * and freed with the writer.
 */
#include "foundation/image/PngRowWriter.h"

#include <png.h>

#include "foundation/image/RasterImage.h"

// libpng reports errors by longjmp: the functions below that call setjmp hold no objects
// with destructors, and the stream callbacks turn every C++ exception into png_error.

namespace tarn {

namespace {

// Jumps to whichever of write_header, write_one_row or write_end set the current target.
[[noreturn]] void on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_warning(png_structp, png_const_charp) {}

// The io pointer is the BaseOStream itself, registered in write_header.
void write_bytes(png_structp png, png_bytep data, std::size_t length) {
    auto* out = static_cast<BaseOStream*>(png_get_io_ptr(png));
    bool ok = false;
    try {
        ok = out->write(data, length);
    } catch (...) {
        ok = false;
    }
    if (!ok) png_error(png, "write error");
}

void flush_bytes(png_structp png) {
    auto* out = static_cast<BaseOStream*>(png_get_io_ptr(png));
    bool ok = false;
    try {
        out->flush();
        ok = !out->fail();
    } catch (...) {
        ok = false;
    }
    if (!ok) png_error(png, "flush error");
}

bool write_header(png_structp png, png_infop info, BaseOStream* out, std::int32_t width,
                  std::int32_t height) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, write_bytes, flush_bytes);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Whole pages are large: the default level compresses nearly as well in a fraction of the
    // time of level 9.
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    // Rows are B, G, R, A; png_set_bgr takes them in that order and the filler transform skips the
    // fourth byte, so the file is 8-bit RGB.
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);  // drops our alpha byte
    return true;
}

bool write_one_row(png_structp png, const std::uint8_t* pixels) {
    // A fresh setjmp for each row: the target set in write_header is no longer usable once that
    // function has returned.
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_row(png, pixels);
    return true;
}

bool write_end(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_end(png, info);
    png_write_flush(png);
    return true;
}

}  // namespace

struct PngRowWriter::State {
    png_structp png = nullptr;
    png_infop info = nullptr;

    State() {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
        if (png != nullptr) info = png_create_info_struct(png);
    }
    ~State() { png_destroy_write_struct(&png, info != nullptr ? &info : nullptr); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
};

PngRowWriter::PngRowWriter() = default;
PngRowWriter::~PngRowWriter() = default;

bool PngRowWriter::begin(BaseOStream& out, std::int32_t width, std::int32_t height) {
    // A second begin, or begin after a failure, also leaves the writer failed.
    if (state_ || failed_ || width <= 0 || height <= 0) {
        failed_ = true;
        return false;
    }
    // width_ and height_ are stored even if the header fails; failed_ then blocks every later
    // call.
    state_ = std::make_unique<State>();
    width_ = width;
    height_ = height;
    if (state_->png == nullptr || state_->info == nullptr ||
        !write_header(state_->png, state_->info, &out, width, height))
        failed_ = true;
    return !failed_;
}

bool PngRowWriter::write_row(const std::uint8_t* pixels) {
    // rows_ >= height_ refuses a row past the last one; pixels must point at width * 4 bytes.
    if (!state_ || failed_ || finished_ || rows_ >= height_ || pixels == nullptr) {
        failed_ = true;
        return false;
    }
    // libpng takes a non-const row pointer but only reads it when no transform writes back.
    if (!write_one_row(state_->png, pixels)) {
        failed_ = true;
        return false;
    }
    ++rows_;
    return true;
}

bool PngRowWriter::write_rows(const RasterImage& image, std::int32_t first, std::int32_t count) {
    // The 64-bit sum keeps first + count from overflowing: first = 2^31 - 1 with count = 1 is
    // compared as 2^31 and refused.
    if (image.width() != width_ || first < 0 || count < 0 ||
        static_cast<std::int64_t>(first) + count > image.height()) {
        failed_ = true;
        return false;
    }
    for (std::int32_t row = first; row < first + count; ++row)
        if (!write_row(image.pixel(0, row))) return false;
    return true;
}

bool PngRowWriter::finish() {
    if (!state_ || failed_ || finished_ || rows_ != height_) {
        failed_ = true;
        return false;
    }
    // Set before writing so any second finish fails, even when this one fails.
    finished_ = true;
    if (!write_end(state_->png, state_->info)) failed_ = true;
    return !failed_;
}

}  // namespace tarn
