/*
 * Builds PNG files in memory with libpng's own writer from a PngRecipe, giving the codec tests
 * input that does not depend on PngCodec. make_png turns the packed rows into row pointers.
 * write_png sets the header and the optional palette, tRNS, gAMA and tEXt chunks, then writes.
 * make_png then destroys the libpng structs and returns the bytes, or an empty string if libpng
 * reported an error.
 */
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace image_fixtures {

// What a hand-made PNG holds: size, colour type and depth as libpng takes them, packed rows.
struct PngRecipe {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    int color_type = PNG_COLOR_TYPE_RGB;
    int bit_depth = 8;
    // Each row is rows.size() / height bytes, so the buffer must hold height rows of equal length.
    std::vector<std::uint8_t> rows;  // height rows of packed samples
    std::vector<png_color> palette;
    // One alpha per palette index, starting at index 0; indices past the end of the list stay
    // opaque.
    std::vector<png_byte> palette_alpha;
    bool interlaced = false;
    double gamma = 0;  // written as a gAMA chunk when > 0
    const char* text_key = nullptr;
    const char* text = nullptr;
    bool header_only = false;  // stop after the header (for size claims that must be refused)
};

namespace detail {

// Write callback: each piece of output libpng produces is appended to the std::string registered
// as the I/O pointer.
inline void append(png_structp png, png_bytep data, std::size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

inline bool write_png(const PngRecipe& recipe, std::string* out, png_structp png, png_infop info,
                      std::vector<png_bytep>* rows) {
    // libpng reports errors by jumping back here, and the function then returns false; keeping the
    // jump target in this function lets make_png destroy the structs on both outcomes.
    if (setjmp(png_jmpbuf(png))) return false;
    // No flush callback is given, since appending to a string needs none.
    png_set_write_fn(png, out, append, nullptr);
    png_set_IHDR(png, info, recipe.width, recipe.height, recipe.bit_depth, recipe.color_type,
                 recipe.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!recipe.palette.empty())
        png_set_PLTE(png, info, recipe.palette.data(), static_cast<int>(recipe.palette.size()));
    if (!recipe.palette_alpha.empty()) {
        png_set_tRNS(png, info, recipe.palette_alpha.data(), static_cast<int>(recipe.palette_alpha.size()),
                     nullptr);
    }
    if (recipe.gamma > 0) png_set_gAMA(png, info, recipe.gamma);
    // Zero-initialised, so fields of the text entry that are not set below hold nothing stray.
    png_text text{};
    if (recipe.text_key != nullptr) {
        text.compression = PNG_TEXT_COMPRESSION_NONE;
        text.key = const_cast<char*>(recipe.text_key);
        text.text = const_cast<char*>(recipe.text);
        png_set_text(png, info, &text, 1);
    }
    png_write_info(png, info);
    // Only the signature, IHDR and the optional chunks have been written, so no row pointers are
    // needed.
    if (recipe.header_only) return true;
    // Lets png_write_image take full rows and produce the seven Adam7 passes itself.
    if (recipe.interlaced) png_set_interlace_handling(png);
    png_write_image(png, rows->data());
    png_write_end(png, info);
    return true;
}

}  // namespace detail

// Writes the PNG with libpng itself, independently of the codec under test.
inline std::string make_png(const PngRecipe& recipe) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    if (!recipe.header_only) {
        // Skipped for header_only, so a huge claimed size builds no row pointers and a recipe
        // without rows is still accepted.
        const std::size_t stride = recipe.rows.size() / recipe.height;
        for (std::uint32_t y = 0; y < recipe.height; ++y) {
            rows.push_back(const_cast<png_bytep>(recipe.rows.data() + y * stride));
        }
    }
    const bool ok = detail::write_png(recipe, &out, png, info, &rows);
    png_destroy_write_struct(&png, &info);
    return ok ? out : std::string();
}

}  // namespace image_fixtures
