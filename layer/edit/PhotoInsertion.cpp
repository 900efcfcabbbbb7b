/*
 * Turns a dropped picture file or a pasted raster image into a photo object in the memo package of
 * the document it lands on. A file is recognised by its extension, checked for size, read and
 * decoded with the matching codec. JPEG and PNG files are stored as their own bytes, other kinds
 * are stored as a PNG made from the decoded image. Both paths add the object through the layer's
 * edits and redraw; only a paste selects the new object and answers its reference.
 */
#include "layer/edit/PhotoInsertion.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <system_error>

#include "foundation/fs/FileSystem.h"
#include "foundation/image/BmpCodec.h"
#include "foundation/image/JpegCodec.h"
#include "foundation/image/PngCodec.h"
#include "foundation/image/PpmCodec.h"
#include "foundation/image/TgaCodec.h"
#include "foundation/stream/MemoryStream.h"
#include "layer/edit/PageLayer.h"
#include "memo/LocalMemoStore.h"
#include "memo/PhotoObject.h"

namespace layer {

namespace {

enum class Kind { None, Jpeg, Png, Bmp, Ppm, Tga };

// The extension counts only when the last dot follows the last '/', so "dir.v2/photo" has none;
// matching ignores case, so "a.Jpeg" is a JPEG.
Kind kind_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return Kind::None;
    std::string extension = path.substr(dot);
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (extension == ".JPG" || extension == ".JPEG") return Kind::Jpeg;
    if (extension == ".PNG") return Kind::Png;
    if (extension == ".BMP") return Kind::Bmp;
    if (extension == ".PPM") return Kind::Ppm;
    if (extension == ".TGA") return Kind::Tga;
    return Kind::None;
}

// Null only for Kind::None, which insert_photo_from_file rejects before asking.
std::unique_ptr<tarn::ImageCodec> codec_for(Kind kind, tarn::RasterImage& image) {
    switch (kind) {
        case Kind::Jpeg:
            return std::make_unique<tarn::JpegCodec>(image);
        case Kind::Png:
            return std::make_unique<tarn::PngCodec>(image, true);
        case Kind::Bmp:
            return std::make_unique<tarn::BmpCodec>(image, 24);
        case Kind::Ppm:
            return std::make_unique<tarn::PpmCodec>(image);
        case Kind::Tga:
            // Rows as decoded: dropped pictures are not turned upright as stamps are.
            return std::make_unique<tarn::TgaCodec>(image, 32);
        case Kind::None:
            break;
    }
    return nullptr;
}

}  // namespace

FileDrop insert_photo_from_file(PageLayer& layer, const std::string& path, memo::Point client) {
    const Kind kind = kind_of(path);
    if (kind == Kind::None) return FileDrop::NotAPicture;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // The size is checked before reading so an oversized file is never loaded; a size that cannot
    // be read counts as unreadable too.
    if (error || size > kMaxPictureFileBytes) return FileDrop::Unreadable;
    std::string bytes;
    std::string why;
    if (!tarn::FileSystem::real().read_file(path, bytes, why)) return FileDrop::Unreadable;
    tarn::RasterImage image;
    std::unique_ptr<tarn::ImageCodec> codec = codec_for(kind, image);
    tarn::MemoryStream in(bytes);
    if (!codec->decode(in)) return FileDrop::Unreadable;
    // A file that decodes to no pixels is ignored rather than reported unreadable.
    if (image.empty()) return FileDrop::Ignored;

    const FrameDocument* document = layer.FindDocumentAt(client);
    // FindDocumentAt answers by frame box alone, so the drop must also lie in the frame rectangle,
    // as its callers are required to check.
    if (document == nullptr || !document->frame_rect.contains(client)) return FileDrop::Ignored;
    memo::MemoPackage* package = layer.store().package_for(document->url, true);
    if (package == nullptr) return FileDrop::Ignored;
    layer.Focus();
    auto photo = std::make_unique<memo::PhotoObject>();
    // The bytes read are moved into the picture for JPEG and PNG; from here on `bytes` is not used
    // again.
    if (kind == Kind::Jpeg)
        photo->picture = memo::Picture(memo::Picture::Format::Jpeg, std::move(bytes));
    else if (kind == Kind::Png)
        photo->picture = memo::Picture(memo::Picture::Format::Png, std::move(bytes));
    else
        photo->picture = memo::Picture::encode_png(image, kind == Kind::Tga);
    const memo::Point at = document->to_page(client);
    // The drop point becomes the picture's top-left corner in page coordinates, at the image's own
    // size.
    photo->set_rect({at.x, at.y, at.x + image.width(), at.y + image.height()});
    // Added with an undo record; unlike a paste, the dropped photo is not selected.
    layer.edits().AddObjectWithUndo(*package, std::move(photo));
    layer.Redraw();
    return FileDrop::Inserted;
}

memo::Point paste_point(const FrameDocument& target, std::optional<memo::Point> pointer) {
    // A pointer outside the target's frame falls back to the middle of the visible page: shown
    // {100, 200, 900, 800} gives (500, 500).
    if (pointer && target.frame_rect.contains(*pointer)) return target.to_page(*pointer);
    const memo::Rect shown = target.visible_page_rect();
    return {shown.left + (shown.right - shown.left) / 2, shown.top + (shown.bottom - shown.top) / 2};
}

std::optional<ObjectRef> insert_photo_from_picture(PageLayer& layer, const tarn::RasterImage& picture,
                                                    const FrameDocument& target, std::optional<memo::Point> pointer) {
    if (picture.empty()) return std::nullopt;
    memo::MemoPackage* package = layer.store().package_for(target.url, true);
    if (package == nullptr) return std::nullopt;
    const std::int32_t w = picture.width();
    const std::int32_t h = picture.height();
    const memo::Point centre = paste_point(target, pointer);
    // The picture is centred on the point; for an odd width such as 101, left is centre − 50 and
    // the right edge left + 101.
    const std::int32_t left = centre.x - w / 2;
    const std::int32_t top = centre.y - h / 2;
    auto photo = std::make_unique<memo::PhotoObject>();
    photo->picture = memo::Picture::encode_png(picture, true);
    photo->set_rect({left, top, left + w, top + h});
    const ObjectRef ref = layer.edits().add_pasted(*package, std::move(photo));
    layer.Redraw();
    // Selected after the redraw; Select clears any earlier selection first.
    layer.Select(ref);
    return ref;
}

}  // namespace layer
