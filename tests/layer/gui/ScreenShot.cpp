/*
 * Screenshots the whole display through ImageMagick's import into a PNG file, decodes it into a
 * RasterImage, then scans it for pixels near a colour. All scans share one tolerance test and
 * clamp their box to the image, so a box partly or wholly off screen just sees fewer or no pixels.
 */
#include "ScreenShot.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/image/ImageIO.h"
#include "foundation/image/PngCodec.h"
#include "foundation/stream/FileStream.h"

namespace gui_testing {

namespace {

// Pixel bytes run blue, green, red, so byte 2 is red and byte 0 is blue; each channel may differ
// by at most the tolerance, inclusive.
bool matches(const std::uint8_t* p, const Colour& c) {
    return std::abs(p[2] - c.red) <= c.tolerance && std::abs(p[1] - c.green) <= c.tolerance &&
           std::abs(p[0] - c.blue) <= c.tolerance;
}

}  // namespace

tarn::RasterImage capture_screen(const std::string& path) {
    tarn::RasterImage image;
    const std::string command = "import -window root png:" + path + " 2>/dev/null";
    // A failed import returns the image still empty, without reading the file.
    if (std::system(command.c_str()) != 0) return image;
    try {
        tarn::PngCodec codec(image, false);
        tarn::FileStream in(path, tarn::Read | tarn::Binary);
        tarn::read_image(in, codec);
    } catch (...) {
        // A file that cannot be opened or decoded also ends as an empty image.
        image.release();
    }
    return image;
}

std::optional<ScreenBox> box_of(const tarn::RasterImage& image, const Colour& colour) {
    return box_of(image, colour, ScreenBox{0, 0, image.width(), image.height()});
}

std::optional<ScreenBox> box_of(const tarn::RasterImage& image, const Colour& colour, const ScreenBox& within) {
    std::optional<ScreenBox> box;
    for (std::int32_t y = std::max(within.top, 0); y < std::min(within.bottom, image.height()); ++y) {
        for (std::int32_t x = std::max(within.left, 0); x < std::min(within.right, image.width()); ++x) {
            if (!matches(image.pixel(x, y), colour)) continue;
            if (!box) {
                // Right and bottom stay exclusive: matches at (3,5) and (7,2) give {3, 2, 8, 6}.
                box = ScreenBox{x, y, x + 1, y + 1};
            } else {
                box->left = std::min(box->left, x);
                box->top = std::min(box->top, y);
                box->right = std::max(box->right, x + 1);
                box->bottom = std::max(box->bottom, y + 1);
            }
        }
    }
    return box;
}

std::int64_t count_inside(const tarn::RasterImage& image, const Colour& colour, const ScreenBox& box) {
    std::int64_t count = 0;
    for (std::int32_t y = std::max(box.top, 0); y < std::min(box.bottom, image.height()); ++y)
        for (std::int32_t x = std::max(box.left, 0); x < std::min(box.right, image.width()); ++x)
            count += matches(image.pixel(x, y), colour) ? 1 : 0;
    return count;
}

std::int64_t count_of(const tarn::RasterImage& image, const Colour& colour) {
    return count_inside(image, colour, ScreenBox{0, 0, image.width(), image.height()});
}

}  // namespace gui_testing
