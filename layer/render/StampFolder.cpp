/*
 * Loads each Targa file of a folder into parallel name and picture vectors, in sorted file-name
 * order, and find searches these linearly. A file that cannot be read, is over kMaxFileBytes or
 * fails to decode is skipped.
 */
#include "layer/render/StampFolder.h"

#include <algorithm>
#include <cctype>

#include "foundation/image/TgaCodec.h"
#include "foundation/stream/MemoryStream.h"
#include "foundation/util/ShiftJis.h"

namespace layer {

namespace {

bool is_targa(const std::string& name) {
    // A name of four bytes or fewer, such as ".tga" alone, has no title and is rejected.
    if (name.size() <= 4) return false;
    std::string extension = name.substr(name.size() - 4);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".tga";
}

}  // namespace

StampFolder::StampFolder(const std::string& folder, tarn::FileSystem& fs) {
    std::vector<std::string> files;
    if (!fs.list(folder, files)) return;
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        if (!is_targa(file)) continue;
        std::string bytes;
        std::string error;
        if (!fs.read_file(folder + "/" + file, bytes, error) || bytes.size() > kMaxFileBytes) continue;
        tarn::RasterImage picture;
        tarn::TgaCodec codec(picture, 32);
        tarn::MemoryStream in(bytes);
        if (!codec.decode(in) || picture.empty()) continue;
        picture.flip_vertical();
        // The title drops the four-byte extension; names_ and pictures_ grow together, so index i
        // pairs a name with its picture.
        names_.push_back(tarn::to_sjis(file.substr(0, file.size() - 4)));
        pictures_.push_back(std::move(picture));
    }
}

const tarn::RasterImage* StampFolder::find(const std::string& name) const {
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return &pictures_[i];
    return nullptr;
}

}  // namespace layer
