/*
 * Fills the three numeric placeholders of a print's overlay page template and writes the result.
 * for_picture derives the numbers from the picture size through print_height. write_overlay_page
 * reads the template, calls fill_overlay_template and writes through AtomicFileStream, turning any
 * std::exception into false.
 */
#include "layer/export/OverlayTemplate.h"

#include <exception>
#include <string>

#include "foundation/stream/AtomicFileStream.h"
#include "foundation/stream/FileStream.h"
#include "layer/export/CaptureSize.h"

namespace layer {

std::optional<OverlayValues> OverlayValues::for_picture(std::int64_t width, std::int64_t height,
                                                        std::int32_t margin_top) {
    const std::optional<std::int32_t> scaled = print_height(width, height);
    // print_height accepts any positive width, so a width beyond 32 bits is refused here before
    // the cast.
    if (!scaled || width > INT32_MAX) return std::nullopt;
    return OverlayValues{static_cast<std::int32_t>(width), *scaled, margin_top};
}

std::string fill_overlay_template(std::string_view text, const OverlayValues& values) {
    const struct {
        std::string_view name;
        std::int32_t value;
    } fields[] = {
        {kWidthPlaceholder, values.width},
        {kHeightPlaceholder, values.height},
        {kMarginPlaceholder, values.margin_offset_y},
    };
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        bool replaced = false;
        for (const auto& field : fields) {
            if (text.compare(at, field.name.size(), field.name) == 0) {
                out += std::to_string(field.value);
                at += field.name.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[at++];
    }
    return out;
}

bool write_overlay_page(const std::string& template_path, const std::string& target_path,
                        const OverlayValues& values) {
    try {
        std::string text;
        {
            tarn::FileStream in(template_path, tarn::Read | tarn::Binary);
            char buffer[16384];
            for (;;) {
                const std::size_t got = in.read(buffer, sizeof buffer);
                if (got == 0) break;
                // Checked before appending, so a template of exactly kMaxTemplateBytes is read and
                // one byte more is refused.
                if (text.size() + got > kMaxTemplateBytes) return false;
                text.append(buffer, got);
            }
        }
        const std::string page = fill_overlay_template(text, values);
        tarn::AtomicFileStream out(target_path);
        if (!out.write(page.data(), page.size())) return false;
        return out.commit();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace layer
