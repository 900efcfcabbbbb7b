// Draws the stamp pictures shipped in resources/stamp: a seal or a sign with a word or a
// symbol, in one colour, on a transparent ground, written as 32-bit Targa files (bottom-up
// rows, as the stamp folder expects). Run through scripts/make-stamps.
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A stamp is drawn from its size in pixels, its colour, its shape and its text. The channels r, g,
// b run from 0 to 1. An empty `text` draws the shape alone, and `text_size` is the font height in
// pixels.
struct Stamp {
    const char* name;  // the file title: the stamp's name (UTF-8)
    const char* text;
    int width;
    int height;
    double r, g, b;
    enum Shape { Circle, Frame, Round, Star } shape;
    double text_size;
};

void rounded_rectangle(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // A new sub-path keeps the first arc from being joined by a line to any earlier current point.
    cairo_new_sub_path(cr);
    // The four corner arcs run clockwise from the top right, each a quarter turn. Together with
    // the close, they trace the straight sides between the corners.
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void star(cairo_t* cr, double cx, double cy, double outer, double inner) {
    // Ten points alternate between the outer and the inner radius, 36 degrees (π/5) apart.
    // Starting at -π/2 puts the first outer point straight up, which gives five tips.
    for (int i = 0; i < 10; ++i) {
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double radius = i % 2 == 0 ? outer : inner;
        if (i == 0)
            cairo_move_to(cr, cx + radius * std::cos(angle), cy + radius * std::sin(angle));
        else
            cairo_line_to(cr, cx + radius * std::cos(angle), cy + radius * std::sin(angle));
    }
    cairo_close_path(cr);
}

bool write_tga(const std::string& path, cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<unsigned char> bytes(18, 0);
    bytes[2] = 2;  // uncompressed true colour
    // Width and height are stored little-endian in two bytes each, so neither may exceed 65535.
    bytes[12] = static_cast<unsigned char>(width & 0xFF);
    bytes[13] = static_cast<unsigned char>(width >> 8);
    bytes[14] = static_cast<unsigned char>(height & 0xFF);
    bytes[15] = static_cast<unsigned char>(height >> 8);
    bytes[16] = 32;
    bytes[17] = 8;  // 8 alpha bits, rows from the bottom
    // Going from the last surface row to the first writes the rows bottom-up.
    for (int y = height - 1; y >= 0; --y) {
        const unsigned char* row = data + y * stride;
        for (int x = 0; x < width; ++x) {
            // Cairo's ARGB32 pixels are native 32-bit words. On a little-endian host their bytes
            // lie as B, G, R, A, the order in which the file holds them.
            const unsigned char* p = row + x * 4;
            const unsigned a = p[3];
            // cairo keeps premultiplied colour; the file holds straight colour.
            for (int c = 0; c < 3; ++c) bytes.push_back(a == 0 ? 0 : static_cast<unsigned char>(std::min(255u, p[c] * 255u / a)));
            bytes.push_back(static_cast<unsigned char>(a));
        }
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close is checked too, since buffered bytes that fail to flush would otherwise go
    // unnoticed.
    return std::fclose(file) == 0 && written;
}

bool draw(const Stamp& s, const std::string& folder) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s.width, s.height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, s.r, s.g, s.b, 1.0);
    // A 3-pixel stroke reaches 1.5 pixels to each side of its path. The 2.5 insets below therefore
    // leave a 1-pixel transparent margin.
    cairo_set_line_width(cr, 3.0);
    const double w = s.width, h = s.height;
    switch (s.shape) {
        case Stamp::Circle:
            cairo_arc(cr, w / 2, h / 2, std::min(w, h) / 2 - 2.5, 0, 2 * M_PI);
            cairo_stroke(cr);
            break;
        case Stamp::Frame:
            rounded_rectangle(cr, 2.5, 2.5, w - 5, h - 5, 4);
            cairo_stroke(cr);
            break;
        case Stamp::Round:
            // A corner radius of half the height, less the inset, makes the ends semicircles,
            // which gives a filled pill.
            rounded_rectangle(cr, 1.5, 1.5, w - 3, h - 3, h / 2 - 1.5);
            cairo_fill(cr);
            // The white source makes the text below stand out on the filled pill.
            cairo_set_source_rgba(cr, 1, 1, 1, 1);
            break;
        case Stamp::Star:
            // The centre sits 2 pixels low because the five tips make the star's top taller than
            // its bottom.
            star(cr, w / 2, h / 2 + 2, std::min(w, h) / 2 - 1, std::min(w, h) / 5);
            cairo_fill(cr);
            break;
    }
    if (s.text[0] != '\0') {
        PangoLayout* layout = pango_cairo_create_layout(cr);
        PangoFontDescription* font = pango_font_description_from_string("Noto Sans CJK JP Bold");
        // The size is absolute, in pixels times PANGO_SCALE. For example, 26 gives a 26-pixel font
        // whatever the resolution.
        pango_font_description_set_absolute_size(font, s.text_size * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, s.text, -1);
        int tw = 0, th = 0;
        pango_layout_get_pixel_size(layout, &tw, &th);
        // The layout's pixel size centres the text box. For example, a 40-pixel text on a 72-pixel
        // stamp starts at x = 16.
        cairo_move_to(cr, (w - tw) / 2.0, (h - th) / 2.0);
        pango_cairo_show_layout(cr, layout);
        pango_font_description_free(font);
        g_object_unref(layout);
    }
    // The surface keeps its own reference, so it can still be read after the context is destroyed.
    cairo_destroy(cr);
    const bool ok = write_tga(folder + "/" + s.name + ".tga", surface);
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // Exit code 2 means wrong usage, and 1 means a file could not be written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-stamps FOLDER\n");
        return 2;
    }
    const Stamp stamps[] = {
        {"済", "済", 48, 48, 0.85, 0.10, 0.10, Stamp::Circle, 26},
        {"重要", "重要", 72, 36, 0.85, 0.10, 0.10, Stamp::Frame, 22},
        {"確認", "確認", 72, 36, 0.10, 0.30, 0.80, Stamp::Frame, 22},
        {"OK", "OK", 56, 32, 0.10, 0.60, 0.20, Stamp::Round, 20},
        {"NG", "NG", 56, 32, 0.85, 0.10, 0.10, Stamp::Round, 20},
        {"星", "", 40, 40, 0.95, 0.70, 0.05, Stamp::Star, 0},
        {"疑問", "?", 40, 40, 0.10, 0.30, 0.80, Stamp::Circle, 26},
        {"注意", "!", 40, 40, 0.90, 0.45, 0.05, Stamp::Circle, 26},
    };
    // Stamps are written in order into FOLDER/<name>.tga, and the first failure stops the run.
    for (const Stamp& s : stamps)
        if (!draw(s, argv[1])) {
            std::fprintf(stderr, "make-stamps: cannot write %s\n", s.name);
            return 1;
        }
    return 0;
}
