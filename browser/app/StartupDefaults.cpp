/*
 * Fills empty settings with their start-up values and finds the name the user logged on with.
 * apply_startup_defaults converts its UTF-8 inputs to Shift_JIS for storage, and cut_sjis shortens
 * the user name without splitting a double-byte character; platform_logon_name supplies the UTF-8
 * logon name it takes.
 */
#include "browser/app/StartupDefaults.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "foundation/util/ShiftJis.h"

namespace pelko {

namespace {

// Cuts Shift_JIS text to at most `limit` bytes without splitting a double-byte character.
std::string cut_sjis(const std::string& text, std::size_t limit) {
    std::size_t end = 0;
    while (end < text.size()) {
        std::size_t width = tarn::is_sjis_lead_byte(static_cast<unsigned char>(text[end])) ? 2 : 1;
        // Stops before a character that would cross the limit: with limit 3 and two double-byte
        // characters, end goes 0 to 2, then 2 + 2 > 3 stops, keeping 2 bytes.
        if (end + width > limit) break;
        end += width;
    }
    return text.substr(0, end);
}

}  // namespace

std::string apply_startup_defaults(AppSettings& settings, const std::string& data_folder,
                                   const std::string& logon_name_utf8) {
    if (settings.search_template.empty()) settings.search_template = kDefaultSearchTemplate;
    if (settings.memo_folder.empty()) settings.memo_folder = tarn::to_sjis(data_folder + "/memo");
    if (settings.user_name.empty())
        settings.user_name = cut_sjis(tarn::to_sjis(logon_name_utf8), kMaxUserName);
    // Converted back from the stored Shift_JIS, so a memo folder already set by the loaded
    // settings is returned as well as a new default.
    return tarn::to_utf8(settings.memo_folder);
}

std::string platform_logon_name() {
    const auto size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when the system gives no bound; 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr && found->pw_name[0] != '\0') {
        return found->pw_name;
    }
    // Reached when the lookup fails or gives an empty name.
    const char* user = std::getenv("USER");
    return user != nullptr ? user : "";
}

}  // namespace pelko
