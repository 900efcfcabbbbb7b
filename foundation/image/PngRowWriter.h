#pragma once

#include <cstdint>
#include <memory>

#include "foundation/stream/BaseOStream.h"

namespace tarn {

class RasterImage;

// Writes an opaque picture of any size up to 2^31 - 1 pixels a side as a PNG stream, row by
// row from the top, so the whole picture never has to exist at once (pictures larger than a
// RasterImage or a cairo surface can hold: tall pages). Rows are B, G, R, A pixels whose
// alpha is dropped.
//
// Use: `begin`, then `write_row`/`write_rows` until `rows_written() == height`, then
// `finish`. After any false answer the writer is failed and every later call answers false;
// what reached the stream is then not a valid PNG. The stream is borrowed and must outlive
// the writer. One thread at a time; libpng's errors never unwind through C++ frames.
class PngRowWriter {
public:
    PngRowWriter();
    ~PngRowWriter();
    PngRowWriter(const PngRowWriter&) = delete;
    PngRowWriter& operator=(const PngRowWriter&) = delete;

    // Writes the header. False for a size of 0 or less, or when the stream fails.
    bool begin(BaseOStream& out, std::int32_t width, std::int32_t height);
    // One row of `width` pixels (width * 4 bytes). False past the last row.
    bool write_row(const std::uint8_t* pixels);
    // Rows [first, first + count) of an image as wide as the picture.
    bool write_rows(const RasterImage& image, std::int32_t first, std::int32_t count);
    // Writes the end of the stream and flushes. False unless every row was written.
    bool finish();

    std::int32_t rows_written() const { return rows_; }
    bool failed() const { return failed_; }

private:
    struct State;
    std::unique_ptr<State> state_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t rows_ = 0;
    bool failed_ = false;
    bool finished_ = false;
};

}  // namespace tarn
