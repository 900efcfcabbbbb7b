#pragma once

#include <string>

#include "browser/settings/AppSettings.h"
#include "browser/settings/PasswordProtector.h"

namespace pelko {

// The settings file of the data folder (format: docs/settings.md).
inline constexpr const char kSettingsFileName[] = "pelkosetting.xml";

// Fills `settings` from the file. Elements that are missing leave their fields as they
// are; a file that cannot be read or parsed leaves every field and logs "Failed to Load
// Setting". The gesture list always ends up set (the built-in gestures when the file has no
// mouse group) and the gesture index is rebuilt. True when the document loaded.
// The protector opens the stored proxy password. User-interface thread only.
bool LoadSettings(const std::string& path, AppSettings& settings, PasswordProtector& protector);

// Writes the whole record. The caller first stores the live values into it (bar
// visibility, window and explorer-bar rectangles, maximized state, band layout, open tabs
// with their back history). The file is replaced atomically: on failure the old file
// stays, "Failed to Save Setting" goes to the debug log and the result is false.
// User-interface thread only.
bool SaveSettings(const std::string& path, const AppSettings& settings, PasswordProtector& protector);

}  // namespace pelko
