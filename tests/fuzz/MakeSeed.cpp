// Writes a valid memo file with one object of every kind, as a starting point for the fuzzer.
#include <cstdio>
#include <memory>

#include "foundation/image/JpegCodec.h"
#include "foundation/stream/FileStream.h"
#include "foundation/stream/MemoryStream.h"
#include "memo/EffectObject.h"
#include "memo/MemoFile.h"
#include "memo/PhotoObject.h"
#include "memo/PrimitiveObject.h"
#include "memo/StampObject.h"
#include "memo/StrokeObject.h"
#include "memo/TextBoxObject.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_package_seed FILE\n");
        return 2;
    }
    memo::MemoPackage package;
    package.address = "http://seed.test/";
    tarn::RasterImage pixels;
    pixels.create(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) pixels.pixel(x, y)[3] = 255;
    package.thumbnail = memo::Picture::encode_png(pixels, true);
    auto stroke = std::make_unique<memo::StrokeObject>();
    stroke->points = {{1, 1}, {5, 5}};
    package.add_object(std::move(stroke));
    package.add_object(std::make_unique<memo::TextBoxObject>());
    package.add_object(std::make_unique<memo::StampObject>());
    auto photo = std::make_unique<memo::PhotoObject>();
    photo->picture = package.thumbnail;
    package.add_object(std::move(photo));
    // A JPEG photo too: its bytes are kept as they are.
    tarn::MemoryStream jpeg;
    tarn::JpegCodec codec(pixels, 80);
    if (codec.encode(jpeg)) {
        auto second = std::make_unique<memo::PhotoObject>();
        second->picture = memo::Picture(memo::Picture::Format::Jpeg, std::string(jpeg.bytes()));
        package.add_object(std::move(second));
    }
    package.add_object(std::make_unique<memo::PrimitiveObject>());
    package.add_object(std::make_unique<memo::EffectObject>());
    tarn::FileStream out(argv[1], tarn::Write | tarn::Binary);
    memo::write_memo_file(out, {&package});
    return 0;
}
