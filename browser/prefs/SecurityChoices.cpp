/*
 * Translates between the eight security check boxes and the download-control bit mask, each box
 * owning one bit; from_flags and to_flags invert each other for those eight bits.
 */
#include "browser/prefs/SecurityChoices.h"

#include "browser/settings/AppSettings.h"

namespace pelko {

SecurityChoices SecurityChoices::from_flags(std::uint32_t flags) {
    // Four boxes read an inverted bit, so a clear kNoScripts bit means scripts run.
    auto set = [flags](std::uint32_t bit) { return (flags & bit) != 0; };
    SecurityChoices c;
    c.play_sounds = set(AppSettings::kPlaySounds);
    c.play_videos = set(AppSettings::kPlayVideos);
    c.download_images = set(AppSettings::kDownloadImages);
    c.run_activex = !set(AppSettings::kNoRunActiveX);
    c.download_activex = !set(AppSettings::kNoDownloadActiveX);
    c.run_scripts = !set(AppSettings::kNoScripts);
    c.run_java = !set(AppSettings::kNoJava);
    c.no_authentication_dialogs = set(AppSettings::kSilent);
    return c;
}

// Starting from zero drops any bit the boxes do not cover, so a round trip through from_flags and
// to_flags turns 0x1070 into 0x70.
std::uint32_t SecurityChoices::to_flags() const {
    std::uint32_t flags = 0;
    if (play_sounds) flags |= AppSettings::kPlaySounds;
    if (play_videos) flags |= AppSettings::kPlayVideos;
    if (download_images) flags |= AppSettings::kDownloadImages;
    if (!run_activex) flags |= AppSettings::kNoRunActiveX;
    if (!download_activex) flags |= AppSettings::kNoDownloadActiveX;
    if (!run_scripts) flags |= AppSettings::kNoScripts;
    if (!run_java) flags |= AppSettings::kNoJava;
    if (no_authentication_dialogs) flags |= AppSettings::kSilent;
    return flags;
}

}  // namespace pelko
