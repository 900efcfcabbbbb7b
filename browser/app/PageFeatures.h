#pragma once

#include <cstdint>

namespace pelko {

// What pages may do, from the download-control flags of the settings (AppSettings bits):
// images 0x10, videos 0x20, sounds 0x40, no-scripts 0x80. Java and ActiveX (0x100..0x400)
// have no counterpart in the engine; the silent flag (0x40000000) is applied where
// authentication is asked for. Plain logic.
struct PageFeatures {
    bool images = true;
    bool media = true;      // audio and video elements: on when videos or sounds are
    bool web_audio = true;  // scripted sound
    bool scripts = true;

    static PageFeatures from_flags(std::uint32_t flags);

    bool operator==(const PageFeatures&) const = default;
};

}  // namespace pelko
