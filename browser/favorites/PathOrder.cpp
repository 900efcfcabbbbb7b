/*
 * Implements PathOrder: a vector of paths, each held once, with loading from and saving to a file.
 * encode and decode are inverses for writable paths. forget and rename use is_same_or_below, so
 * the paths below a folder follow it.
 */
#include "browser/favorites/PathOrder.h"

#include <algorithm>
#include <unordered_set>

#include "foundation/stream/DebugLog.h"
#include "foundation/util/ShiftJis.h"

namespace pelko {

bool is_same_or_below(std::string_view path, std::string_view folder) {
    // The prefix must end at a '/': "/a/bc" is not below "/a/b".
    if (path.size() < folder.size() || path.substr(0, folder.size()) != folder) return false;
    return path.size() == folder.size() || path[folder.size()] == '/';
}

bool PathOrder::writable(std::string_view path) {
    // decode would strip a trailing CR and split at an LF.
    return path.find('\n') == std::string_view::npos && !path.ends_with('\r');
}

bool PathOrder::load(tarn::FileSystem& fs, const std::string& file) {
    // Cleared first, so a failed read leaves an empty order.
    paths_.clear();
    std::string bytes;
    std::string error;
    if (!fs.read_file(file, bytes, error)) return false;
    decode(bytes);
    return true;
}

void PathOrder::decode(std::string_view bytes) {
    paths_.clear();
    // The set holds views into `bytes`, which outlives the loop.
    std::unordered_set<std::string_view> seen;
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        // CR LF files (written on the other platform, or by an editor) read as LF ones.
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The first occurrence keeps its place. Later repeats are dropped.
        if (!line.empty() && seen.insert(line).second) paths_.emplace_back(line);
    }
}

std::string PathOrder::encode() const {
    std::string bytes;
    for (const std::string& path : paths_) {
        // Such a path would not read back as itself (see `decode`).
        if (!writable(path)) continue;
        bytes += path;
        // Every path ends with LF, so an empty order writes an empty file.
        bytes += '\n';
    }
    return bytes;
}

bool PathOrder::save(tarn::FileSystem& fs, const std::string& file) const {
    if (tarn::write_file_atomically(fs, file, encode())) return true;
    tarn::dlog() << "Failed to save " << tarn::to_sjis(file) << "\n";
    return false;
}

bool PathOrder::contains(std::string_view path) const {
    return std::find(paths_.begin(), paths_.end(), path) != paths_.end();
}

void PathOrder::append(const std::string& path) {
    if (!contains(path)) paths_.push_back(path);
}

void PathOrder::forget(const std::string& path) {
    keep_if([&](const std::string& entry) { return !is_same_or_below(entry, path); });
}

void PathOrder::rename(const std::string& from, const std::string& to) {
    if (from == to) return;
    // A path already at the new location would appear twice.
    forget(to);
    // Each path at or below `from` gets `to` plus its remaining part: renaming "/f/a" to "/f/b"
    // turns "/f/a/x" into "/f/b/x".
    for (std::string& entry : paths_)
        if (is_same_or_below(entry, from)) entry = to + entry.substr(from.size());
}

void PathOrder::move_before(const std::string& path, const std::string& anchor) {
    move_to(path, anchor, false);
}

void PathOrder::move_after(const std::string& path, const std::string& anchor) {
    move_to(path, anchor, true);
}

void PathOrder::move_to(const std::string& path, const std::string& anchor, bool after) {
    if (path == anchor) return;
    // The path is removed before the anchor is looked up, so it never appears twice. A path that
    // was missing is simply added.
    std::erase(paths_, path);
    auto at = std::find(paths_.begin(), paths_.end(), anchor);
    // A missing anchor leaves `at` at the end, so the path goes last whether `after` is set or
    // not.
    if (at != paths_.end() && after) ++at;
    paths_.insert(at, path);
}

}  // namespace pelko
