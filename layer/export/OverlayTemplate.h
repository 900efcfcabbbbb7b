#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace layer {

// The numbers the overlay page of a print gets: the picture's width, its height scaled to a
// printed width of 640 pixels, and the top margin the page body had (0 for an area).
struct OverlayValues {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t margin_offset_y = 0;

    // From the picture's size; none for a width of 0 or less (see print_height).
    static std::optional<OverlayValues> for_picture(std::int64_t width, std::int64_t height,
                                                    std::int32_t margin_top);
};

inline constexpr std::string_view kWidthPlaceholder = "--**//WIDTH//**--";
inline constexpr std::string_view kHeightPlaceholder = "--**//HEIGHT//**--";
inline constexpr std::string_view kMarginPlaceholder = "--**//MARGINOFFSET_Y//**--";

// Replaces every occurrence of the three placeholders by its decimal value; the rest of the
// text, line ends included, is kept byte for byte.
std::string fill_overlay_template(std::string_view text, const OverlayValues& values);

// Templates are small pages; a larger file is refused rather than read.
inline constexpr std::uint64_t kMaxTemplateBytes = 1 << 20;

// Reads the template whole (UTF-8 paths), fills it and writes the result through a temporary
// file renamed into place. False when the template is missing, too large or unreadable, or
// the result could not be written (the old target then stays).
bool write_overlay_page(const std::string& template_path, const std::string& target_path,
                        const OverlayValues& values);

}  // namespace layer
