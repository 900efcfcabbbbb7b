#pragma once

#include <cstddef>
#include <string>

#include "browser/address/SearchEngines.h"
#include "browser/settings/AppSettings.h"

namespace pelko {

// The first built-in search template.
inline constexpr const char* kDefaultSearchTemplate = kGoogleSearchTemplate;
// Logon names longer than this are cut.
inline constexpr std::size_t kMaxUserName = 1024;

// Fills the settings that are empty after loading with their start-up values: the search
// template, the memo folder (data folder + "/memo", stored in Shift_JIS like every text of
// the record) and the user name (the logon name, Shift_JIS, at most kMaxUserName bytes,
// never cutting a double-byte character). Returns the memo folder as a UTF-8 path; the
// caller creates it. Plain logic: any thread, no display needed.
std::string apply_startup_defaults(AppSettings& settings, const std::string& data_folder,
                                   const std::string& logon_name_utf8);

// The name the user logged on with (password database, else $USER), UTF-8; may be empty.
std::string platform_logon_name();

}  // namespace pelko
