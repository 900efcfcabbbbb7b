/*
 * Gives the render tests pixel reads and writes on raster images, colour constants, and builders
 * for memo objects with the fields the tests vary. It also holds a stamp library backed by a map,
 * and Scene, which owns one memo package and a tile renderer bound to its stamps. Tests add
 * objects to a Scene and then call render or render_into, which wrap the package in the list the
 * renderer takes.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "layer/render/TileRenderer.h"
#include "memo/EffectObject.h"
#include "memo/MemoPackage.h"
#include "memo/PhotoObject.h"
#include "memo/PrimitiveObject.h"
#include "memo/StampObject.h"
#include "memo/StrokeObject.h"
#include "memo/TextBoxObject.h"

namespace render_fixture {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "rgba(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

inline Rgba at(const tarn::RasterImage& image, int x, int y) {
    const std::uint8_t* p = image.pixel(x, y);
    // Pixels are stored as blue, green, red, alpha, so at swaps the first and third bytes to
    // return red first. filled and put write in that same order.
    return Rgba{p[2], p[1], p[0], p[3]};
}

inline bool transparent(const tarn::RasterImage& image, int x, int y) { return at(image, x, y).a == 0; }

inline int painted_pixels(const tarn::RasterImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y)[3] != 0;
    return count;
}

// A picture in one colour (opaque unless said).
inline tarn::RasterImage filled(int width, int height, Rgba c) {
    tarn::RasterImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(c.b);
            p[1] = static_cast<std::uint8_t>(c.g);
            p[2] = static_cast<std::uint8_t>(c.r);
            p[3] = static_cast<std::uint8_t>(c.a);
        }
    return image;
}

inline void put(tarn::RasterImage& image, int x, int y, Rgba c) {
    std::uint8_t* p = image.pixel(x, y);
    p[0] = static_cast<std::uint8_t>(c.b);
    p[1] = static_cast<std::uint8_t>(c.g);
    p[2] = static_cast<std::uint8_t>(c.r);
    p[3] = static_cast<std::uint8_t>(c.a);
}

// memo::Color keeps red in the low byte and blue in the high byte; the tests draw kRed and read
// back (255, 0, 0).
constexpr memo::Color kRed = 0x0000FF;
constexpr memo::Color kGreen = 0x00FF00;
constexpr memo::Color kBlue = 0xFF0000;

class MapStamps : public layer::StampLibrary {
public:
    // Returns null for an unknown name. Otherwise the pointer refers into pictures and stays valid
    // until that entry is erased.
    const tarn::RasterImage* find(const std::string& name) const override {
        auto it = pictures.find(name);
        return it == pictures.end() ? nullptr : &it->second;
    }
    std::map<std::string, tarn::RasterImage> pictures;
};

inline memo::StrokeObject stroke(std::vector<memo::Point> points, std::int32_t width, memo::Color color,
                                 std::uint32_t style = memo::StrokeObject::kSolid) {
    memo::StrokeObject s;
    s.points = std::move(points);
    s.width = width;
    s.color = color;
    s.style = style;
    return s;
}

inline memo::PrimitiveObject primitive(std::uint32_t shape, memo::Rect rect, memo::Color fill, memo::Color line,
                                       std::int32_t width = 1, std::uint8_t opacity = 255) {
    memo::PrimitiveObject p;
    p.shape = shape;
    p.set_rect(rect);
    p.fill_color = fill;
    p.line_color = line;
    p.width = width;
    p.opacity = opacity;
    return p;
}

inline memo::EffectObject effect(std::int32_t operation, memo::Rect rect,
                                 std::int32_t area = memo::EffectObject::kRectArea) {
    memo::EffectObject e;
    e.operation = operation;
    e.area = area;
    e.set_rect(rect);
    return e;
}

inline memo::TextBoxObject text_box(memo::Rect rect, std::string text, std::uint8_t opacity,
                                    std::int32_t shape = memo::TextBoxObject::kRoundedBox) {
    memo::TextBoxObject t;
    t.set_rect(rect);
    t.text = std::move(text);
    t.opacity = opacity;
    t.shape = shape;
    // Every text box gets the same font height and face, so text renders alike across tests.
    t.font.height = -14;
    t.font.set_face("DejaVu Sans");
    return t;
}

// One package and a renderer over it.
class Scene {
public:
    Scene() { package.address = "http://example.test/"; }

    template <typename Kind>
    Kind& add(Kind object) {
        // The object moves into a unique_ptr that is handed to the package. The returned reference
        // lets a test keep changing the object after adding it.
        auto owned = std::make_unique<Kind>(std::move(object));
        Kind& ref = *owned;
        package.add_object(std::move(owned));
        return ref;
    }

    tarn::RasterImage render(const layer::Box& area, const layer::PagePixels* page = nullptr,
                             layer::RenderResult* result = nullptr) {
        tarn::RasterImage tile;
        render_into(tile, area, area, page, result);
        return tile;
    }

    void render_into(tarn::RasterImage& tile, const layer::Box& area, const layer::Box& clip,
                     const layer::PagePixels* page = nullptr, layer::RenderResult* result = nullptr) {
        // The renderer takes a list of packages, so the single package is wrapped in a one-element
        // array that lives only for this call.
        const memo::MemoPackage* list[] = {&package};
        layer::PackageObjects objects{layer::PackageList(list)};
        layer::RenderResult r = renderer.render(tile, area, clip, objects, page);
        if (result != nullptr) *result = r;
    }

    memo::MemoPackage package;
    MapStamps stamps;
    // renderer is declared after stamps, so it is constructed after them and may take their
    // address.
    layer::TileRenderer renderer{&stamps};
};

}  // namespace render_fixture
