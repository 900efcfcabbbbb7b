/*
 * Maps download-control bits to page features: media is on when either the video or the sound bit
 * is set, web audio only with sounds, and scripts unless the no-scripts bit is set.
 */
#include "browser/app/PageFeatures.h"

#include "browser/settings/AppSettings.h"

namespace pelko {

PageFeatures PageFeatures::from_flags(std::uint32_t flags) {
    PageFeatures features;
    features.images = (flags & AppSettings::kDownloadImages) != 0;
    const bool videos = (flags & AppSettings::kPlayVideos) != 0;
    const bool sounds = (flags & AppSettings::kPlaySounds) != 0;
    features.media = videos || sounds;
    features.web_audio = sounds;
    features.scripts = (flags & AppSettings::kNoScripts) == 0;
    return features;
}

}  // namespace pelko
