#pragma once

namespace tarn {

class BaseIStream;
class BaseOStream;
class RasterImage;

// A picture format bound to one target image, which the caller owns and which must outlive
// the codec. `decode` sizes the image and fills it; `encode` writes it. Both answer false
// when the data is not a picture of the format they can read (or the output fails); a
// failed decode leaves the image in an unspecified but valid state. Stream exceptions
// (IOException) are turned into false as well. A codec and its image are used by one
// thread at a time; different codecs may run on different threads at once.
class ImageCodec {
public:
    explicit ImageCodec(RasterImage& target);
    virtual ~ImageCodec();
    ImageCodec(const ImageCodec&) = delete;
    ImageCodec& operator=(const ImageCodec&) = delete;

    virtual bool decode(BaseIStream& in) = 0;
    virtual bool encode(BaseOStream& out) = 0;

    RasterImage& image() { return image_; }
    const RasterImage& image() const { return image_; }

private:
    RasterImage& image_;
};

}  // namespace tarn
