#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/fs/FileSystem.h"

namespace pelko {

// The user's order of favorites (or of links): full paths (UTF-8) of shortcut files and
// folders, in the order they are shown. Kept in a text file of one path per line, each
// ended by LF; CR LF line ends read the same. A path appears once. User-interface thread
// only.
class PathOrder {
public:
    // Replaces the order with the file's lines, read whole whatever their length; CRs at
    // the end of a line are line end, not path; empty lines and repeated paths are skipped.
    // False (and an empty order) when the file cannot be read.
    bool load(tarn::FileSystem& fs, const std::string& file);
    // Writes every writable path followed by LF, so that a crash leaves the old file or the
    // new one, whole. A failure keeps the old file and writes "Failed to save <file>" to the
    // debug log.
    bool save(tarn::FileSystem& fs, const std::string& file) const;
    // Whether a path reads back as itself from the file: not when it holds an LF or ends in
    // a CR. Every path read from a file is writable; others are left out when writing.
    static bool writable(std::string_view path);

    // The file's bytes for the order, and the order of a file's bytes.
    std::string encode() const;
    void decode(std::string_view bytes);

    const std::vector<std::string>& paths() const { return paths_; }
    bool contains(std::string_view path) const;
    void clear() { paths_.clear(); }
    // Adds a path at the end unless it is there already.
    void append(const std::string& path);
    // Drops the path and, for a folder, every path below it.
    void forget(const std::string& path);
    // The path and every path below it take the new location, keeping their places.
    void rename(const std::string& from, const std::string& to);
    // Moves `path` (added when missing) just before or after `anchor`; at the end when the
    // anchor is not in the order.
    void move_before(const std::string& path, const std::string& anchor);
    void move_after(const std::string& path, const std::string& anchor);
    // Keeps only the paths the predicate accepts, in order.
    template <typename Predicate>
    void keep_if(Predicate keep) {
        std::erase_if(paths_, [&](const std::string& path) { return !keep(path); });
    }

private:
    void move_to(const std::string& path, const std::string& anchor, bool after);

    std::vector<std::string> paths_;
};

// True when `path` is `folder` itself or lies below it.
bool is_same_or_below(std::string_view path, std::string_view folder);

}  // namespace pelko
