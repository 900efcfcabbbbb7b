/*
 * Decodes and encodes PNG by driving libpng with callbacks that read from a BaseIStream and write
 * to a BaseOStream. PngCodec::decode and encode own the libpng structures through the ReadHandle
 * and WriteHandle guards, build a context holding the stream and the row pointers, then call
 * decode_body or encode_body, which set the longjmp target and do all libpng work. An error inside
 * libpng jumps back into those bodies, which return false, and the guard frees the structures when
 * the caller returns. Rows are handed to libpng as pointers straight into the RasterImage, so no
 * pixel buffer is allocated.
 */
#include "foundation/image/PngCodec.h"

#include <png.h>

#include <cstdint>
#include <new>
#include <vector>

#include "foundation/image/ImageLimits.h"
#include "foundation/image/RasterImage.h"
#include "foundation/stream/BaseIStream.h"
#include "foundation/stream/BaseOStream.h"
#include "foundation/stream/DebugLog.h"
#include "foundation/stream/IOException.h"

// libpng reports errors by longjmp. The functions that call setjmp (decode_body,
// encode_body) hold no objects with destructors; everything that needs cleaning up lives
// in the caller's frame. Our stream callbacks catch every C++ exception and turn it into
// png_error, so no exception ever unwinds through libpng.

namespace tarn {

namespace {

constexpr double kScreenGamma = 2.2;

// libpng must not return from its error handler: the jump makes the setjmp in decode_body or
// encode_body return 1. The message is discarded.
[[noreturn]] void on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings are ignored.
void on_warning(png_structp, png_const_charp) {}

// rows lives in this struct, which sits in PngCodec::decode's frame, so the vector is destroyed
// there even after a longjmp out of decode_body.
struct ReadContext {
    BaseIStream* in;
    RasterImage* image;
    std::vector<png_bytep> rows;
};

struct WriteContext {
    BaseOStream* out;
    std::vector<png_bytep> rows;
};

// Any short read, stream exception or failed length check becomes png_error, so libpng leaves by
// its own longjmp and no C++ exception crosses a libpng frame.
void read_bytes(png_structp png, png_bytep data, std::size_t length) {
    auto* context = static_cast<ReadContext*>(png_get_io_ptr(png));
    bool ok = false;
    try {
        ok = context->in->read(data, length) == length;
        // libpng reserves (and clears) a text chunk's claimed length before reading it: a
        // chunk must fit in what follows its header, or a few bytes claiming gigabytes
        // would be allocated.
        if (ok && length == 8 && (png_get_io_state(png) & PNG_IO_CHUNK_HDR) != 0)
            context->in->check_length(std::uint64_t{png_get_uint_32(data)} + 4, "PNG chunk past the end");
    } catch (...) {
        ok = false;
    }
    if (!ok) png_error(png, "read error");
}

void write_bytes(png_structp png, png_bytep data, std::size_t length) {
    auto* context = static_cast<WriteContext*>(png_get_io_ptr(png));
    bool ok = false;
    try {
        ok = context->out->write(data, length);
    } catch (...) {
        ok = false;
    }
    if (!ok) png_error(png, "write error");
}

// Fails when the stream is left in its fail state after flushing, not only when flush throws.
void flush_bytes(png_structp png) {
    auto* context = static_cast<WriteContext*>(png_get_io_ptr(png));
    bool ok = false;
    try {
        context->out->flush();
        ok = !context->out->fail();
    } catch (...) {
        ok = false;
    }
    if (!ok) png_error(png, "flush error");
}

// Owns a libpng read struct and its info struct for one decode; valid() is false when either could
// not be created, and the destructor frees whichever exist.
class ReadHandle {
public:
    ReadHandle() {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
        if (png_ != nullptr) info_ = png_create_info_struct(png_);
    }
    // Passing null for the info pointer when it was never created lets libpng free the read struct
    // alone.
    ~ReadHandle() { png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr); }
    ReadHandle(const ReadHandle&) = delete;
    ReadHandle& operator=(const ReadHandle&) = delete;
    bool valid() const { return png_ != nullptr && info_ != nullptr; }
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

class WriteHandle {
public:
    WriteHandle() {
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
        if (png_ != nullptr) info_ = png_create_info_struct(png_);
    }
    ~WriteHandle() { png_destroy_write_struct(&png_, info_ != nullptr ? &info_ : nullptr); }
    WriteHandle(const WriteHandle&) = delete;
    WriteHandle& operator=(const WriteHandle&) = delete;
    bool valid() const { return png_ != nullptr && info_ != nullptr; }
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

// Reads the whole file into context.image as B, G, R, A. No locals with destructors.
bool decode_body(png_structp png, png_infop info, ReadContext& context) {
    // Returns here a second time, with a nonzero value, when libpng reports an error from any
    // later libpng call in this function or from read_bytes.
    if (setjmp(png_jmpbuf(png))) return false;

    png_set_read_fn(png, &context, read_bytes);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // Refused before any transform is set up or any pixel memory is allocated.
    if (!image_size_acceptable(width, height)) return false;

    const int color_type = png_get_color_type(png, info);
    const int bit_depth = png_get_bit_depth(png, info);
    // These steps bring every input to 8-bit grey or RGB with optional alpha: palettes become RGB,
    // 1, 2 and 4-bit grey become 8-bit, a tRNS chunk becomes a real alpha channel, and 16-bit
    // samples are reduced to 8 bits.
    if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bit_depth == 16) png_set_strip_16(png);

    // Only a file that states its gamma is corrected; one without a gamma chunk is taken
    // as it is, so that pictures we wrote come back unchanged.
    double file_gamma = 0;
    if (png_get_valid(png, info, PNG_INFO_gAMA) && png_get_gAMA(png, info, &file_gamma) && file_gamma > 0) {
        png_set_gamma(png, kScreenGamma, file_gamma);
    }

    // Let libpng produce B, G, R, A directly: grey is spread to three channels and a
    // missing alpha becomes 255.
    if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Produces B, G, R order to match the image's byte layout.
    png_set_bgr(png);
    // Adds an alpha byte of 255 after the colour bytes when the file has no alpha; files with
    // alpha keep theirs.
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    // Lets png_read_image deliver interlaced files as complete rows.
    png_set_interlace_handling(png);
    // Applies the transforms so the checks below see the output format.
    png_read_update_info(png, info);

    const int out_type = png_get_color_type(png, info);
    // Guards the four-bytes-per-pixel layout the rows are read into: any output other than 8-bit
    // RGB or RGBA with width * 4 bytes per row is refused before anything is written into the
    // image.
    if (out_type != PNG_COLOR_TYPE_RGB && out_type != PNG_COLOR_TYPE_RGB_ALPHA) return false;
    if (png_get_bit_depth(png, info) != 8 ||
        png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 4) {
        return false;
    }

    RasterImage& image = *context.image;
    // create may throw IOException or bad_alloc; these pass only through decode_body, not through
    // libpng, and are caught in PngCodec::decode.
    image.create(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    context.rows.resize(height);
    // Each row pointer points into the image, so libpng writes the pixels in place.
    for (png_uint_32 y = 0; y < height; ++y) context.rows[y] = image.pixel(0, static_cast<std::int32_t>(y));
    png_read_image(png, context.rows.data());
    // Reads the chunks after the image data, where further text chunks may appear.
    png_read_end(png, info);

    png_textp texts = nullptr;
    int count = 0;
    // Text chunks are only logged, key then text, one per line; a null text logs as empty.
    if (png_get_text(png, info, &texts, &count) > 0) {
        for (int i = 0; i < count; ++i) {
            dlog() << texts[i].key << " " << (texts[i].text != nullptr ? texts[i].text : "") << "\n";
        }
    }
    return true;
}

// Plain values copied from PngCodec's members so encode_body has no dependence on the codec.
struct EncodeSettings {
    bool alpha;
    bool has_transparent;
    const std::uint8_t* transparent;
};

// Writes context.rows (B, G, R, A) as one PNG stream. No locals with destructors.
bool encode_body(png_structp png, png_infop info, WriteContext& context, const RasterImage& image,
                 const EncodeSettings& settings) {
    if (setjmp(png_jmpbuf(png))) return false;

    png_set_write_fn(png, &context, write_bytes, flush_bytes);
    // A transparent colour overrides alpha: the file is then RGB plus a tRNS chunk, and per-pixel
    // alpha is not written.
    const bool rgba = settings.alpha && !settings.has_transparent;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()),
                 8, rgba ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Highest zlib level and every row filter: slower, but the output is as small as libpng can
    // make it.
    png_set_compression_level(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    if (settings.has_transparent) {
        png_color_16 color{};
        color.red = settings.transparent[0];
        color.green = settings.transparent[1];
        color.blue = settings.transparent[2];
        // No palette alpha (null, count 0) and a colour value set the single transparent colour of
        // an RGB image.
        png_set_tRNS(png, info, nullptr, 0, &color);
    }
    png_write_info(png, info);
    // The rows are B, G, R, A; these transforms make libpng take them in that order and, for RGB
    // output, skip the alpha byte.
    png_set_bgr(png);
    if (!rgba) png_set_filler(png, 0, PNG_FILLER_AFTER);  // drops our alpha byte
    png_write_image(png, context.rows.data());
    png_write_end(png, info);
    return true;
}

}  // namespace

PngCodec::PngCodec(RasterImage& image, bool alpha) : ImageCodec(image), alpha_(alpha) {}

// Replaces any earlier colour; it applies to every later encode until clear_transparent_color.
void PngCodec::set_transparent_color(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    transparent_[0] = red;
    transparent_[1] = green;
    transparent_[2] = blue;
    has_transparent_ = true;
}

bool PngCodec::decode(BaseIStream& in) {
    ReadHandle handle;
    if (!handle.valid()) return false;
    // The context lives in this frame so its vector is freed here whether decode_body returns
    // normally or after a longjmp.
    ReadContext context{&in, &image(), {}};
    try {
        // Stream exceptions are already turned into png_error by read_bytes; the handlers below
        // catch what image.create and the vector resize can throw.
        return decode_body(handle.png(), handle.info(), context);
    } catch (const IOException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool PngCodec::encode(BaseOStream& out) {
    const RasterImage& source = image();
    // An empty image has no rows to write, so encode fails before creating libpng structures.
    if (source.empty()) return false;
    WriteHandle handle;
    if (!handle.valid()) return false;
    WriteContext context{&out, {}};
    try {
        context.rows.resize(static_cast<std::size_t>(source.height()));
        for (std::int32_t y = 0; y < source.height(); ++y) {
            // The cast satisfies libpng's non-const row pointer type.
            context.rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(source.pixel(0, y));
        }
        const EncodeSettings settings{alpha_, has_transparent_, transparent_};
        return encode_body(handle.png(), handle.info(), context, source, settings);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace tarn
