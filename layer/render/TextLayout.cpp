/*
 * Turns a text box's stored text and font into Pango layouts, one per non-empty line, measured
 * with fixed font options so sizes do not depend on the surface. font_description maps the stored
 * face, height, weight and style to a Pango description, with a Japanese family as fallback;
 * fontconfig finds that family once. lines splits the display text at newlines, stacks lines down
 * from the inset corner and stops at kMaxLines or at the given page y.
 */
#include "layer/render/TextLayout.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

#include "foundation/util/DisplayText.h"
#include "foundation/util/ShiftJis.h"

namespace layer {

namespace {

constexpr std::int32_t kDefaultPixelHeight = 12;
constexpr std::int32_t kMaxPixelHeight = 512;

std::string find_japanese_face() {
    // Asks fontconfig for the best font for Japanese and keeps its family name; an empty string on
    // any failure means no fallback is added.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja"));
    if (pattern == nullptr) return {};
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string family;
    FcChar8* name = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name != nullptr)
        family = reinterpret_cast<const char*>(name);
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return family;
}

// Cuts a UTF-8 text to at most `limit` bytes without splitting a character.
void cut_utf8(std::string& text, std::size_t limit) {
    if (text.size() <= limit) return;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
}

}  // namespace

const std::string& japanese_face() {
    // Computed on first use only, since a fontconfig match is costly.
    static const std::string face = find_japanese_face();
    return face;
}

FontDescriptionPtr font_description(const memo::LogFont& font) {
    FontDescriptionPtr d(pango_font_description_new());
    // Family list: the stored face first, then the Japanese face for whatever it lacks or
    // when the face is not installed. Commas would split the list.
    std::string face = tarn::to_utf8(font.face());
    std::replace(face.begin(), face.end(), ',', ' ');
    std::string families = face;
    // Example: face "Gothic, Bold" becomes the list "Gothic  Bold,<Japanese family>"; with no face
    // and no Japanese family, "sans-serif" is used.
    if (!japanese_face().empty()) families += (families.empty() ? "" : ",") + japanese_face();
    if (families.empty()) families = "sans-serif";
    pango_font_description_set_family(d.get(), families.c_str());

    std::int64_t height = font.height;
    // The sign is ignored and 0 means 12: -16 gives 16 pixels, and anything above 512 gives 512.
    height = height == 0 ? kDefaultPixelHeight : (height < 0 ? -height : height);
    height = std::clamp<std::int64_t>(height, 1, kMaxPixelHeight);
    pango_font_description_set_absolute_size(d.get(), static_cast<double>(height) * PANGO_SCALE);

    // A weight of 0 means normal (400); other values are held to Pango's 100..1000 range.
    const std::int32_t weight = font.weight == 0 ? 400 : std::clamp(font.weight, 100, 1000);
    pango_font_description_set_weight(d.get(), static_cast<PangoWeight>(weight));
    pango_font_description_set_style(d.get(), font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

bool is_link_line(std::string_view line) {
    // Prefixes are matched case-sensitively at the very start of the line, so a leading space is
    // not a link.
    for (std::string_view scheme : {"http:", "https:", "ftp:", "file:"})
        if (line.substr(0, scheme.size()) == scheme) return true;
    return false;
}

TextLayout::TextLayout()
    : context_(pango_font_map_create_context(pango_cairo_font_map_get_default())) {
    // Fixed options: a line measures the same whatever surface it is drawn on.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context_.get(), options);
    cairo_font_options_destroy(options);
    // A fixed 96 dpi keeps absolute pixel sizes independent of the display.
    pango_cairo_context_set_resolution(context_.get(), 96);
}

TextLayout::~TextLayout() = default;

std::vector<TextLayout::Line> TextLayout::lines(const memo::TextBoxObject& box, std::int64_t stop_below) {
    std::vector<Line> out;
    const Box rect = Box::from(box.rect());
    std::int64_t x = rect.left + kInset, y = rect.top + kInset;
    if (y >= stop_below) return out;

    const std::string text = tarn::display_text(box.text);
    FontDescriptionPtr font = font_description(box.font);
    PangoAttrList* attributes = pango_attr_list_new();
    if (box.font.underline) pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (box.font.strike_out) pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));

    // start stepping past the text's end ends the loop, so a trailing newline adds no empty line.
    for (std::size_t start = 0; start < text.size() && out.size() < kMaxLines && y < stop_below;) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string piece = text.substr(start, end - start);
        start = end + 1;
        if (!piece.empty() && piece.back() == '\r') piece.pop_back();
        // An empty line, or a lone "\r", is skipped and takes no height, so the next line takes
        // its place.
        if (piece.empty()) continue;
        cut_utf8(piece, kMaxLineBytes);

        // shared_ptr releases the layout with g_object_unref, so a Line can be copied while the
        // layout lives on.
        std::shared_ptr<PangoLayout> layout(pango_layout_new(context_.get()), g_object_unref);
        pango_layout_set_font_description(layout.get(), font.get());
        // Every layout refers to the same attribute list, which covers the whole text; the local
        // reference is dropped after the loop.
        pango_layout_set_attributes(layout.get(), attributes);
        pango_layout_set_text(layout.get(), piece.c_str(), static_cast<int>(piece.size()));
        PangoRectangle logical{};
        pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
        Line line;
        line.link = is_link_line(piece);
        line.text = std::move(piece);
        // The rect is in page coordinates, at the inset x and the running y.
        line.rect = Box::sized(x, y, logical.width, logical.height);
        line.layout = std::move(layout);
        // A line of no height would keep every next line in the same place forever.
        y += std::max(logical.height, 1);
        out.push_back(std::move(line));
    }
    pango_attr_list_unref(attributes);
    return out;
}

}  // namespace layer
