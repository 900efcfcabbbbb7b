/*
 * Checks PngRowWriter, which writes a PNG in stages. begin takes the stream and size, rows follow
 * top to bottom through any mix of write_rows and write_row, and finish closes the file. The
 * output is decoded with PngCodec and compared row by row. Misuse must fail, leave failed() true
 * and make a later finish fail too: a zero size, too few or too many rows, a wrong width, or rows
 * past the source image. A stream that refuses writes must fail the sequence wherever the refusal
 * falls.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/image/PngCodec.h"
#include "foundation/image/PngRowWriter.h"
#include "foundation/image/RasterImage.h"
#include "foundation/stream/MemoryStream.h"
#include "image/ImageFixtures.h"

namespace tarn {
namespace {

using image_fixtures::gradient;

bool decode(std::string_view bytes, RasterImage& image) {
    MemoryStream in(bytes);
    PngCodec codec(image, true);
    return codec.decode(in);
}

// Refuses every write that would pass the first `budget` bytes.
class ShortStream : public MemoryStream {
public:
    // Starts as an empty MemoryStream; budget_ is how many more bytes it will accept.
    explicit ShortStream(std::size_t budget) : budget_(budget) {}
    bool write_raw(const char* bytes, std::size_t count) override {
        // A write that would overrun is refused whole, so nothing past the budget is stored.
        if (count > budget_) return false;
        budget_ -= count;
        return MemoryStream::write_raw(bytes, count);
    }

private:
    std::size_t budget_;
};

TEST(PngRowWriter, RowsWrittenInPiecesDecodeToThePicture) {
    const RasterImage picture = gradient(37, 23, true);
    MemoryStream out;
    PngRowWriter writer;
    ASSERT_TRUE(writer.begin(out, 37, 23));
    // Bands of uneven heights, as the capture delivers them.
    ASSERT_TRUE(writer.write_rows(picture, 0, 10));
    // write_rows takes a first row and a count: rows 0-9 above, row 10 here by pointer, then rows
    // 11-22, 23 in total.
    ASSERT_TRUE(writer.write_row(picture.pixel(0, 10)));
    ASSERT_TRUE(writer.write_rows(picture, 11, 12));
    ASSERT_TRUE(writer.finish());

    RasterImage decoded;
    ASSERT_TRUE(decode(out.bytes(), decoded));
    ASSERT_EQ(decoded.width(), 37);
    ASSERT_EQ(decoded.height(), 23);
    // Rows are compared as strings of row_bytes each, so a mismatch names its row.
    for (int y = 0; y < 23; ++y)
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(decoded.pixel(0, y)), decoded.row_bytes()),
                  std::string(reinterpret_cast<const char*>(picture.pixel(0, y)), picture.row_bytes()))
            << "row " << y;
}

TEST(PngRowWriter, MisuseFailsAndStaysFailed) {
    const RasterImage picture = gradient(8, 4, true);
    const RasterImage narrow = gradient(7, 4, true);
    const struct {
        const char* what;
        bool (*run)(PngRowWriter&, BaseOStream&, const RasterImage&, const RasterImage&);
    } cases[] = {
        {"empty size", [](PngRowWriter& w, BaseOStream& o, const RasterImage&,
                          const RasterImage&) { return w.begin(o, 0, 4); }},
        {"finish before the last row",
         [](PngRowWriter& w, BaseOStream& o, const RasterImage& p, const RasterImage&) {
             // Only three of the four rows are written before finish.
             return w.begin(o, 8, 4) && w.write_rows(p, 0, 3) && w.finish();
         }},
        {"a row past the last",
         [](PngRowWriter& w, BaseOStream& o, const RasterImage& p, const RasterImage&) {
             // Four rows complete the picture, so one more is too many.
             return w.begin(o, 8, 4) && w.write_rows(p, 0, 4) && w.write_row(p.pixel(0, 0));
         }},
        {"rows of another width",
         [](PngRowWriter& w, BaseOStream& o, const RasterImage&, const RasterImage& n) {
             // Seven-pixel rows for an eight-wide header.
             return w.begin(o, 8, 4) && w.write_rows(n, 0, 4);
         }},
        {"rows beyond the image",
         [](PngRowWriter& w, BaseOStream& o, const RasterImage& p, const RasterImage&) {
             // Rows 2 to 4 are asked of a four-row picture.
             return w.begin(o, 8, 4) && w.write_rows(p, 2, 3);
         }},
    };
    for (const auto& c : cases) {
        MemoryStream out;
        PngRowWriter writer;
        EXPECT_FALSE(c.run(writer, out, picture, narrow)) << c.what;
        EXPECT_TRUE(writer.failed()) << c.what;
        // After a failure, finish must stay false, so a caller that checks only finish still sees
        // the failure.
        EXPECT_FALSE(writer.finish()) << c.what;
    }
}

TEST(PngRowWriter, AFailingStreamFailsTheWriteWhereverItStops) {
    const RasterImage picture = gradient(64, 64, true);
    // A budget of 0 refuses the first write; 20 stops inside the 33 bytes of signature and IHDR;
    // 100 and 300 let more through before the refusal.
    for (std::size_t budget : {0u, 20u, 100u, 300u}) {
        ShortStream out(budget);
        PngRowWriter writer;
        const bool ok = writer.begin(out, 64, 64) && writer.write_rows(picture, 0, 64) && writer.finish();
        EXPECT_FALSE(ok) << budget;
    }
}

}  // namespace
}  // namespace tarn
