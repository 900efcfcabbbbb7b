#pragma once

namespace pelko {

// The oldest WebKitGTK release the browser runs on (it evaluates scripts with the 2.40 API).
inline constexpr unsigned kMinimumEngineMajor = 2;
inline constexpr unsigned kMinimumEngineMinor = 40;
inline constexpr const char kEngineTooOldMessage[] =
    "Pelkoの実行には、WebKitGTK 2.40以上のインストールが必要です";

// True when the running engine's version is at least the minimum.
constexpr bool engine_version_supported(unsigned major, unsigned minor) {
    return major > kMinimumEngineMajor || (major == kMinimumEngineMajor && minor >= kMinimumEngineMinor);
}

}  // namespace pelko
