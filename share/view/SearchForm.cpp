/*
 * Fills the search dialog with today's date and turns its fields into a SearchQuery. query uses
 * the fields as they stand; invalid_field separately reports the first field out of range.
 */
#include "share/view/SearchForm.h"

#include <ctime>

namespace share {

SearchForm SearchForm::for_today(memo::Time now) {
    SearchForm form;
    const std::time_t seconds = static_cast<std::time_t>(now);
    std::tm local{};
    // If localtime_r fails, the date stays at the defaults of 1970/1/1.
    if (localtime_r(&seconds, &local) != nullptr) {
        form.year = local.tm_year + 1900;
        form.month = local.tm_mon + 1;
        form.day = local.tm_mday;
    }
    return form;
}

std::optional<std::string> SearchForm::invalid_field() const {
    // Fields are checked in dialog order, so only the first bad label is returned.
    if (year < 1970 || year > 2037) return "年";
    if (month < 1 || month > 12) return "月";
    // Day 31 passes for any month; mktime then rolls it forward, e.g. 2023/2/31 becomes March 3.
    if (day < 1 || day > 31) return "日から";
    if (days < 0 || days > 30) return "日以内";
    return std::nullopt;
}

SearchQuery SearchForm::query(memo::Time now) const {
    SearchQuery query;
    query.mode = mode;
    switch (mode) {
        case kSearchOneDay:
            query.time = now;
            query.days = 1;
            break;
        case kSearchSevenDays:
            query.time = now;
            query.days = 7;
            break;
        case kSearchDays: {
            std::tm local{};
            local.tm_year = year - 1900;
            local.tm_mon = month - 1;
            local.tm_mday = day;
            // A negative tm_isdst lets mktime decide daylight saving, so the time is 00:00 local
            // on that date.
            local.tm_isdst = -1;
            query.time = static_cast<std::int64_t>(std::mktime(&local));
            query.days = static_cast<std::uint32_t>(days);
            break;
        }
        case kSearchMemoText:
            // The whole query comes from the memo text request, with its default maximum of 100.
            query = memo_text_request().query();
            break;
        // Any other mode value, even one out of range, becomes an address text search.
        default:
            query.mode = kSearchText;
            query.text = text;
            break;
    }
    return query;
}

}  // namespace share
