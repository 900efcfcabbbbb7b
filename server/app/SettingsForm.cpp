/*
 * Turns the dialog's text fields into ServerSettings and back. current formats the settings in use
 * as text, and check parses and validates each field in turn into a copy of the base settings.
 * accept runs check against the core's settings, then installs and saves the result. The error
 * texts are Japanese and name the field and its allowed range.
 */
#include "server/app/SettingsForm.h"

#include <filesystem>
#include <string_view>

#include "foundation/util/ShiftJis.h"
#include "server/ServerCore.h"

namespace server {

namespace {

std::string_view trimmed(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// A whole decimal number within [min, max]; anything else (empty, a sign, letters, a
// number that does not fit) is nullopt.
std::optional<int> whole_number_in(std::string_view text, int min, int max) {
    text = trimmed(text);
    // Nine digits at most keeps value*10 + digit within an int (999999999 fits), so a longer
    // number is refused before it could overflow. Leading zeros pass: "08080" is 8080.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : text) {
        // Signs, inner spaces and any other character fail, so "-1" and "8 080" are both nullopt.
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < min || value > max) return std::nullopt;
    return value;
}

std::string range_message(const char* label, int min, int max) {
    return std::string(label) + "には " + std::to_string(min) + " から " + std::to_string(max) +
           " までの整数を入力してください。";
}

}  // namespace

SettingsFields SettingsForm::current() const {
    ServerSettings settings = core_.settings();
    return {std::to_string(settings.port), settings.cache_path, std::to_string(settings.cache_time),
            std::to_string(settings.keep_msg)};
}

std::string SettingsForm::store_shown() const { return core_.store_shown(); }

std::optional<SettingsForm::Problem> SettingsForm::check(const SettingsFields& fields, const ServerSettings& base,
                                                         ServerSettings& result) {
    // result holds the base even when a problem is returned. The checked fields are written only
    // after all of them pass, so a caller never sees half-applied values.
    result = base;
    auto port = whole_number_in(fields.port, kMinPort, kMaxPort);
    if (!port) return Problem{SettingsField::Port, range_message("ポート番号", kMinPort, kMaxPort)};

    // Package files of a folder that is not there could not be saved, and the memos would
    // be lost when they leave the cache; the path must also survive the Shift_JIS file.
    const std::string& folder = fields.cache_path;
    if (trimmed(folder).empty())
        return Problem{SettingsField::CachePath, "データ保存用フォルダを入力してください。"};
    // The trimmed check only rejects an all-blank path. The path itself is used untrimmed, so "
    // /data" fails here.
    if (folder.front() != '/')
        return Problem{SettingsField::CachePath, "データ保存用フォルダには / で始まるフォルダのパスを入力してください。"};
    if (!tarn::try_to_sjis(folder))
        return Problem{SettingsField::CachePath,
                       "データ保存用フォルダの名前に保存できない文字が含まれています。別のフォルダを選んでください。"};
    std::error_code ec;
    // With the error-code overload, a path that cannot be examined counts as missing instead of
    // throwing.
    if (!std::filesystem::is_directory(folder, ec))
        return Problem{SettingsField::CachePath,
                       "データ保存用フォルダ「" + folder + "」が見つかりません。存在するフォルダを指定してください。"};

    auto cache_time = whole_number_in(fields.cache_time, kMinCacheTime, kMaxCacheTime);
    if (!cache_time)
        return Problem{SettingsField::CacheTime,
                       range_message("キャッシュを保持する時間(分)", kMinCacheTime, kMaxCacheTime)};
    auto keep_msg = whole_number_in(fields.keep_msg, kMinKeepMsg, kMaxKeepMsg);
    if (!keep_msg)
        return Problem{SettingsField::KeepMsg, range_message("メッセージを保存する期間(日)", kMinKeepMsg, kMaxKeepMsg)};

    result.port = *port;
    result.cache_path = folder;
    result.cache_time = *cache_time;
    result.keep_msg = *keep_msg;
    return std::nullopt;
}

SettingsForm::Result SettingsForm::accept(const SettingsFields& fields) {
    ServerSettings updated;
    if (auto problem = check(fields, core_.settings(), updated)) {
        Result result;
        result.outcome = Outcome::Invalid;
        result.message = problem->message;
        result.problem = std::move(problem);
        return result;
    }
    // Settings are installed before saving, so a failed save leaves them in effect for this run
    // only, as the message tells the user.
    core_.set_settings(updated);
    // A default Result is Saved, with no problem and no message.
    if (core_.save()) return {};
    Result result;
    result.outcome = Outcome::SaveFailed;
    result.message = "設定は使われていますが、" + core_.data_folder() +
                     " に保存できませんでした。次回の起動では以前の設定に戻ります。";
    return result;
}

}  // namespace server
