#include "memo/PhotoObject.h"

#include "foundation/image/ImageIO.h"
#include "foundation/image/JpegCodec.h"
#include "foundation/image/PngCodec.h"
#include "memo/ObjectVisitor.h"

namespace memo {

void PhotoObject::accept(ObjectVisitor& visitor) const { visitor.visit(*this); }

void PhotoObject::write_body(tarn::BaseOStream& payload) const {
    // An empty picture has no PNG form; leaving the sub-chunk out keeps the package writable
    // and reads back as the same empty picture.
    if (!picture.empty()) {
        tarn::Chunk png(tags::PNGI);
        // Encoding only reads the picture; the codec's target is non-const for decoding.
        tarn::PngCodec codec(const_cast<tarn::RasterImage&>(picture), false);
        tarn::write_image(png.payload(), codec);
        tarn::write_chunk(payload, png);
    }
    write_rect(payload);
}

bool PhotoObject::read_body(tarn::Chunk& sub) {
    switch (sub.tag()) {
    case tags::PNGI: {
        tarn::PngCodec codec(picture, true);
        tarn::read_image(sub.payload(), codec);
        break;
    }
    case tags::IMAG: {
        tarn::JpegCodec codec(picture);
        tarn::read_image(sub.payload(), codec);
        break;
    }
    case tags::RECT: read_rect(sub.payload()); break;
    default: break;
    }
    return true;
}

}  // namespace memo
