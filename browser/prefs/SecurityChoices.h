#pragma once

#include <cstdint>

namespace pelko {

// The security check boxes of the settings dialog and the download-control flags they
// stand for (AppSettings::security_flags). Sounds, videos and images set their bit when
// on; ActiveX, scripts and Java set theirs when off; the last box sets the silent bit
// when on. So the default flags 0x70 check every box but the last, and turning scripts
// off gives 0xF0. Plain logic.
struct SecurityChoices {
    bool play_sounds = true;
    bool play_videos = true;
    bool download_images = true;
    bool run_activex = true;
    bool download_activex = true;
    bool run_scripts = true;
    bool run_java = true;
    bool no_authentication_dialogs = false;

    static SecurityChoices from_flags(std::uint32_t flags);
    // The flags of these boxes; bits the boxes do not stand for are not kept.
    std::uint32_t to_flags() const;

    bool operator==(const SecurityChoices&) const = default;
};

}  // namespace pelko
