#pragma once

namespace tarn {

class BaseIStream;
class BaseOStream;
class ImageCodec;

// Decodes through `codec` into its image; throws IOException "Invalid Image File" when
// the codec answers false.
void read_image(BaseIStream& in, ImageCodec& codec);
// Encodes the codec's image; throws IOException "Invalid Image File" when it answers false.
void write_image(BaseOStream& out, ImageCodec& codec);

}  // namespace tarn
