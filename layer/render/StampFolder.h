#pragma once

#include <string>
#include <vector>

#include "foundation/fs/FileSystem.h"
#include "foundation/image/RasterImage.h"
#include "layer/render/StampLibrary.h"

namespace layer {

// The stamps of the program folder's "stamp" folder: one per Targa file ("*.tga", any case),
// named by its file title in Shift_JIS, turned upright, in the order of their file names. A
// file that does not decode (or is larger than a stamp can sensibly be) is skipped. Loaded
// once at start; the pictures do not change afterwards. UI thread only.
class StampFolder : public StampLibrary {
public:
    static constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

    StampFolder() = default;
    // `folder` is a UTF-8 path; a missing folder gives no stamps.
    explicit StampFolder(const std::string& folder, tarn::FileSystem& fs = tarn::FileSystem::real());

    // The stamps' names (Shift_JIS), in order.
    const std::vector<std::string>& names() const { return names_; }
    const tarn::RasterImage* find(const std::string& name) const override;

private:
    std::vector<std::string> names_;
    std::vector<tarn::RasterImage> pictures_;
};

}  // namespace layer
