#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "foundation/image/RasterImage.h"
#include "layer/edit/FrameDocument.h"
#include "layer/edit/ObjectRef.h"
#include "memo/Geometry.h"

namespace layer {

class PageLayer;

// Photos put on the page: a picture file dropped on it, or a picture pasted. UI thread only.

// What became of a dropped file.
enum class FileDrop {
    Inserted,     // a photo of it is on the page
    NotAPicture,  // not a picture's name: the caller opens it as a document
    Unreadable,   // a picture's name, but it could not be read: "ファイルの読み込みに失敗しました"
    Ignored,      // nothing happened (not over a document's content, an empty picture)
};

// Shown when a dropped picture cannot be read.
inline constexpr char kUnreadablePictureMessage[] = "ファイルの読み込みに失敗しました";

// Files larger than this are not read (a picture within the image size limit is smaller).
inline constexpr std::size_t kMaxPictureFileBytes = std::size_t{160} << 20;

// A file (UTF-8 path) dropped at a client point: its extension, in any case, must be one of
// .jpg .jpeg .png .bmp .ppm .tga. The photo's top-left corner lands at the point, at the
// picture's natural size, in the package of the document under it (created when missing),
// recorded for undo. JPEG and PNG files are kept as their bytes, the others as PNG.
FileDrop insert_photo_from_file(PageLayer& layer, const std::string& path, memo::Point client);

// The page point of `target` where something pasted is centred: under the pointer (client
// coordinates) when it is over the document's visible area, else the middle of what the
// document shows, so a paste never lands out of sight.
memo::Point paste_point(const FrameDocument& target, std::optional<memo::Point> pointer);

// A pasted picture: centred on `paste_point`, a new object of the user's, without an undo
// record; selected. Nullopt when the picture is empty or the document cannot hold memos.
std::optional<ObjectRef> insert_photo_from_picture(PageLayer& layer, const tarn::RasterImage& picture,
                                                    const FrameDocument& target,
                                                    std::optional<memo::Point> pointer = std::nullopt);

}  // namespace layer
