/*
 * Keeps the poll list in memory and reads or writes it as XML, with each time stored as a local
 * calendar date. seen and merge update the entry whose name matches exactly, or append a new one;
 * only seen drops stale names. load and save convert times through date_to_time and time_to_date,
 * and their "y/m/d" text is the only form a time takes on disk. A saved list therefore loads back
 * with every time at local midnight of its day.
 */
#include "server/UserList.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "foundation/stream/AtomicFileStream.h"
#include "foundation/stream/DebugLog.h"
#include "foundation/stream/IOException.h"
#include "foundation/util/Integer.h"
#include "foundation/util/TextFormat.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlText.h"

namespace server {

namespace {
// "y/m/d" at 00:00 local time; missing or non-numeric parts count as 0.
bool date_to_time(const std::string& text, memo::Time& time) {
    int parts[3] = {0, 0, 0};
    std::size_t start = 0;
    // Takes at most three parts; `start <= text.size()` lets a trailing slash yield one more,
    // empty part. For "2020/3/5" the parts are 2020, 3 and 5; for "2020/3" the day stays 0.
    for (int i = 0; i < 3 && start <= text.size(); ++i) {
        std::size_t slash = text.find('/', start);
        std::string part = text.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Within what the date checks below can take apart; atoi's overflow was undefined.
        parts[i] = static_cast<int>(tarn::clamp_to(tarn::leading_integer(part).value_or(0), -100000, 100000));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::tm local{};
    local.tm_year = parts[0] - 1900;
    local.tm_mon = parts[1] - 1;
    local.tm_mday = parts[2];
    // tm_isdst -1 lets mktime decide whether daylight time applies. mktime also normalizes
    // out-of-range fields, so a month or day of 0 rolls back into the previous month or year
    // rather than failing.
    local.tm_isdst = -1;
    // The year range a calendar time can hold; anything else cannot be converted.
    if (parts[0] < 1970 || parts[0] > 3000) return false;
    std::time_t converted = std::mktime(&local);
    if (converted == static_cast<std::time_t>(-1)) return false;
    time = static_cast<memo::Time>(converted);
    return true;
}

std::string time_to_date(memo::Time time) {
    std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    localtime_r(&t, &local);
    // No zero padding: 5 March 2020 becomes "2020/3/5", the form date_to_time parses.
    return tarn::format_text("%d/%d/%d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}
}  // namespace

void UserList::seen(const std::string& name) {
    memo::Time current = memo::now();
    bool found = false;
    for (Entry& entry : entries_) {
        if (entry.name == name) {
            entry.last_seen = current;
            found = true;
            break;
        }
    }
    if (!found) entries_.push_back({name, current});
    // Walks backward so an erase only shifts entries already visited. The whole-day division keeps
    // an entry 29 days 23 hours old and drops one exactly 30 days old. The entry just touched has
    // age 0, and a last_seen later than now gives a negative age and stays.
    for (std::size_t i = entries_.size(); i-- > 0;) {
        if ((current - entries_[i].last_seen) / (24 * 60 * 60) >= 30) entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void UserList::merge(const std::string& name, memo::Time last_seen) {
    for (Entry& entry : entries_) {
        if (entry.name != name) continue;
        // Keeps the later time even when the other list's time is older.
        entry.last_seen = std::max(entry.last_seen, last_seen);
        return;
    }
    entries_.push_back({name, last_seen});
}

std::vector<std::string> UserList::names() const {
    std::vector<std::string> result;
    for (const Entry& entry : entries_)
        if (!entry.name.empty()) result.push_back(entry.name);
    return result;
}

bool UserList::load(const std::string& path) {
    // Cleared before the file is opened, so a failed load leaves an empty list or the entries read
    // before the bad element.
    entries_.clear();
    tarn::XmlDocument document;
    if (!document.load(path)) {
        tarn::dlog() << "Failed to Load Setting\n";
        return false;
    }
    for (tarn::XmlNode node = document.root().first_child(); node; node = node.next_sibling()) {
        // Elements other than user are skipped; one user element with an unreadable date stops the
        // whole load.
        if (!node.name_is("user")) continue;
        memo::Time time = 0;
        if (!date_to_time(node.attribute("time"), time)) {
            tarn::dlog() << "Failed to Load Setting\n";
            return false;
        }
        entries_.push_back({node.attribute("name"), time});
    }
    return true;
}

bool UserList::save(const std::string& path) const {
    try {
        tarn::AtomicFileStream file(path);
        file.set_text_mode(true);
        // The header declares Shift_JIS; names are written as their stored bytes, with only
        // attribute escaping.
        file << "<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>\r\n<userlist>\r\n";
        for (const Entry& entry : entries_) {
            file << "\t<user name=\"" << tarn::xml_escape_attribute(entry.name) << "\" time=\""
                 << time_to_date(entry.last_seen) << "\"/>\r\n";
        }
        file << "</userlist>\r\n";
        // Written through AtomicFileStream and committed at the end; an IOException anywhere on
        // the way returns false instead.
        return file.commit();
    } catch (const tarn::IOException&) {
        return false;
    }
}

}  // namespace server
