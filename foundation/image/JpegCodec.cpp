#include "foundation/image/JpegCodec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <new>
#include <vector>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "foundation/image/ImageLimits.h"
#include "foundation/image/RasterImage.h"
#include "foundation/stream/BaseIStream.h"
#include "foundation/stream/BaseOStream.h"
#include "foundation/stream/IOException.h"

// Every decode and encode owns its error manager and jump buffer, so any number of them may
// run on different threads. A file that ends early gets libjpeg's usual end-of-image marker
// in place of the missing data, and the decode then answers false unless only that final
// marker was missing. libjpeg reports errors by calling error_exit, which jumps back
// to the setjmp in decode_body / encode_body; those functions hold no objects with
// destructors (everything to clean up lives in the Decoder / Encoder of the caller), and
// the stream callbacks catch every C++ exception before raising a libjpeg error.

namespace tarn {

namespace {

// libjpeg memory per decode beyond our own image: enough for the coefficient buffers of a
// progressive picture at the pixel limit.
constexpr long kMaxDecoderMemory = 512L * 1024 * 1024;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool data_missing;  // the entropy decoder ran out of data inside a scan
};

[[noreturn]] void on_error_exit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void on_output_message(j_common_ptr) {}

void on_emit_message(j_common_ptr info, int level) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    if (level < 0 && errors->pub.msg_code == JWRN_HIT_MARKER) errors->data_missing = true;
}

void install_error_manager(ErrorManager& errors) {
    jpeg_std_error(&errors.pub);
    errors.pub.error_exit = on_error_exit;
    errors.pub.output_message = on_output_message;
    errors.pub.emit_message = on_emit_message;
    errors.data_missing = false;
}

struct Source {
    jpeg_source_mgr pub;
    BaseIStream* in;
    JOCTET* buffer;
    bool started;  // some bytes have arrived
    bool ran_dry;  // the data ended and an end-of-image marker was put in its place
};

void init_source(j_decompress_ptr) {}

boolean fill_input_buffer(j_decompress_ptr info) {
    auto* source = reinterpret_cast<Source*>(info->src);
    std::size_t count = 0;
    bool failed = false;
    try {
        count = source->in->read(source->buffer, JpegCodec::kInputBlock);
    } catch (...) {
        failed = true;
    }
    if (failed) ERREXIT(info, JERR_FILE_READ);
    if (count == 0) {
        if (!source->started) ERREXIT(info, JERR_INPUT_EMPTY);
        // The data ended early: an inserted end-of-image marker lets libjpeg finish.
        WARNMS(info, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        count = 2;
        source->ran_dry = true;
    }
    source->started = true;
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = count;
    return TRUE;
}

void skip_input_data(j_decompress_ptr info, long count) {
    auto* source = reinterpret_cast<Source*>(info->src);
    if (count <= 0) return;
    auto remaining = static_cast<std::size_t>(count);
    while (remaining > source->pub.bytes_in_buffer) {
        remaining -= source->pub.bytes_in_buffer;
        fill_input_buffer(info);
        if (source->ran_dry) return;
    }
    source->pub.next_input_byte += remaining;
    source->pub.bytes_in_buffer -= remaining;
}

void term_source(j_decompress_ptr) {}

struct Destination {
    jpeg_destination_mgr pub;
    BaseOStream* out;
    JOCTET* buffer;
};

void init_destination(j_compress_ptr info) {
    auto* destination = reinterpret_cast<Destination*>(info->dest);
    destination->pub.next_output_byte = destination->buffer;
    destination->pub.free_in_buffer = JpegCodec::kOutputBlock;
}

bool write_block(Destination* destination, std::size_t count) {
    try {
        return destination->out->write(destination->buffer, count);
    } catch (...) {
        return false;
    }
}

boolean empty_output_buffer(j_compress_ptr info) {
    auto* destination = reinterpret_cast<Destination*>(info->dest);
    if (!write_block(destination, JpegCodec::kOutputBlock)) ERREXIT(info, JERR_FILE_WRITE);
    init_destination(info);
    return TRUE;
}

void term_destination(j_compress_ptr info) {
    auto* destination = reinterpret_cast<Destination*>(info->dest);
    const std::size_t count = JpegCodec::kOutputBlock - destination->pub.free_in_buffer;
    if (count > 0 && !write_block(destination, count)) ERREXIT(info, JERR_FILE_WRITE);
}

struct Decoder {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    Source source{};
    bool created = false;
    std::vector<JOCTET> input;
    std::vector<std::uint8_t> row;

    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder() {
        if (created) jpeg_destroy_decompress(&info);
    }
};

struct Encoder {
    jpeg_compress_struct info{};
    ErrorManager errors{};
    Destination destination{};
    bool created = false;
    std::vector<JOCTET> output;
    std::vector<std::uint8_t> row;

    Encoder() = default;
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
    ~Encoder() {
        if (created) jpeg_destroy_compress(&info);
    }
};

// No locals with destructors: error_exit jumps back here.
bool decode_body(Decoder& d, BaseIStream& in, RasterImage& image) {
    j_decompress_ptr info = &d.info;
    info->err = &d.errors.pub;
    if (setjmp(d.errors.jump)) return false;
    jpeg_create_decompress(info);
    d.created = true;
    info->mem->max_memory_to_use = kMaxDecoderMemory;

    d.source.pub.init_source = init_source;
    d.source.pub.fill_input_buffer = fill_input_buffer;
    d.source.pub.skip_input_data = skip_input_data;
    d.source.pub.resync_to_restart = jpeg_resync_to_restart;
    d.source.pub.term_source = term_source;
    d.source.in = &in;
    d.source.buffer = d.input.data();
    info->src = &d.source.pub;

    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK || d.source.ran_dry) return false;
    if (!image_size_acceptable(info->image_width, info->image_height)) return false;
    // Three-component pictures come out of libjpeg as B, G, R, A directly.
    const bool direct = info->out_color_space == JCS_RGB;
    if (direct) info->out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(info);
    // Progressive pictures read all their scans here: ending early means scans are lost.
    if (d.source.ran_dry || d.errors.data_missing) return false;

    const int components = info->output_components;
    if ((direct && components != 4) || (!direct && components != 1 && components != 4)) return false;
    if (!image_size_acceptable(info->output_width, info->output_height)) return false;
    image.create(static_cast<std::int32_t>(info->output_width),
                 static_cast<std::int32_t>(info->output_height));
    if (!direct)
        d.row.resize(static_cast<std::size_t>(info->output_width) * static_cast<std::size_t>(components));

    const auto width = static_cast<std::int32_t>(info->output_width);
    while (info->output_scanline < info->output_height) {
        const auto y = static_cast<std::int32_t>(info->output_scanline);
        std::uint8_t* target = image.pixel(0, y);
        JSAMPROW row = direct ? target : d.row.data();
        if (jpeg_read_scanlines(info, &row, 1) != 1) return false;
        if (d.errors.data_missing) return false;  // the rest of the picture is missing
        if (direct) continue;
        const std::uint8_t* s = d.row.data();
        for (std::int32_t x = 0; x < width; ++x, target += 4) {
            if (components == 1) {
                target[0] = target[1] = target[2] = *s++;
                target[3] = 255;
            } else {
                target[2] = s[0];
                target[1] = s[1];
                target[0] = s[2];
                target[3] = s[3];
                s += 4;
            }
        }
    }
    jpeg_finish_decompress(info);
    return true;
}

// No locals with destructors: error_exit jumps back here.
bool encode_body(Encoder& e, BaseOStream& out, const RasterImage& image, int quality, int components) {
    j_compress_ptr info = &e.info;
    info->err = &e.errors.pub;
    if (setjmp(e.errors.jump)) return false;
    jpeg_create_compress(info);
    e.created = true;

    e.destination.pub.init_destination = init_destination;
    e.destination.pub.empty_output_buffer = empty_output_buffer;
    e.destination.pub.term_destination = term_destination;
    e.destination.out = &out;
    e.destination.buffer = e.output.data();
    info->dest = &e.destination.pub;

    info->image_width = static_cast<JDIMENSION>(image.width());
    info->image_height = static_cast<JDIMENSION>(image.height());
    if (components == 3) {
        info->input_components = 4;  // libjpeg takes our B, G, R, A rows as they are
        info->in_color_space = JCS_EXT_BGRA;
    } else if (components == 1) {
        info->input_components = 1;
        info->in_color_space = JCS_GRAYSCALE;
    } else {
        info->input_components = 4;
        info->in_color_space = JCS_CMYK;
    }
    jpeg_set_defaults(info);
    jpeg_set_quality(info, std::clamp(quality, 0, 100), TRUE);
    jpeg_start_compress(info, TRUE);

    const std::int32_t width = image.width();
    while (info->next_scanline < info->image_height) {
        const std::uint8_t* source = image.pixel(0, static_cast<std::int32_t>(info->next_scanline));
        JSAMPROW row = const_cast<JSAMPROW>(source);
        if (components != 3) {
            std::uint8_t* target = e.row.data();
            for (std::int32_t x = 0; x < width; ++x, source += 4) {
                if (components == 1) {
                    *target++ = static_cast<std::uint8_t>((source[0] + source[1] + source[2]) / 3);
                } else {
                    target[0] = source[2];
                    target[1] = source[1];
                    target[2] = source[0];
                    target[3] = source[3];
                    target += 4;
                }
            }
            row = e.row.data();
        }
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
    return true;
}

}  // namespace

JpegCodec::JpegCodec(RasterImage& image, int quality, int components)
    : ImageCodec(image), quality_(quality), components_(components) {}

bool JpegCodec::decode(BaseIStream& in) {
    try {
        Decoder decoder;
        install_error_manager(decoder.errors);
        decoder.input.resize(kInputBlock);
        return decode_body(decoder, in, image());
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const IOException&) {
        return false;
    }
}

bool JpegCodec::encode(BaseOStream& out) {
    const RasterImage& source = image();
    if (source.empty() || (components_ != 1 && components_ != 3 && components_ != 4)) return false;
    try {
        Encoder encoder;
        install_error_manager(encoder.errors);
        encoder.output.resize(kOutputBlock);
        encoder.row.resize(static_cast<std::size_t>(source.width()) * 4);
        return encode_body(encoder, out, source, quality_, components_);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const IOException&) {
        return false;
    }
}

}  // namespace tarn
