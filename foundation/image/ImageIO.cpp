/*
 * Turns a codec's false answer into an IOException, so callers handle bad images and failed writes
 * through exceptions.
 */
#include "foundation/image/ImageIO.h"

#include "foundation/image/ImageCodec.h"
#include "foundation/stream/IOException.h"

namespace tarn {

void read_image(BaseIStream& in, ImageCodec& codec) {
    if (!codec.decode(in)) throw IOException("Invalid Image File");
}

void write_image(BaseOStream& out, ImageCodec& codec) {
    if (!codec.encode(out)) throw IOException("Invalid Image File");
}

}  // namespace tarn
