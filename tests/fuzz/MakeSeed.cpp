// Writes a valid memo file with one object of every kind and parts of a newer format (an
// unknown sub-chunk, an object of an unknown kind, an unknown top-level chunk), as a starting
// point for the fuzzer.
#include <cstdio>
#include <memory>

#include "foundation/image/JpegCodec.h"
#include "foundation/stream/FileStream.h"
#include "foundation/stream/MemoryStream.h"
#include "memo/EffectObject.h"
#include "memo/MemoFile.h"
#include "memo/OpaqueObject.h"
#include "memo/PhotoObject.h"
#include "memo/PrimitiveObject.h"
#include "memo/StampObject.h"
#include "memo/StrokeObject.h"
#include "memo/TextBoxObject.h"

namespace {

// A chunk of a newer format: `tag` holding `payload`.
tarn::Chunk future_chunk(const char (&tag)[5], std::string_view payload) {
    tarn::Chunk chunk(tarn::make_tag(tag));
    chunk.payload().write(payload.data(), payload.size());
    return chunk;
}

memo::UnknownChunks kept(const tarn::Chunk& chunk) {
    memo::UnknownChunks unknown;
    unknown.append(chunk);
    return unknown;
}

}  // namespace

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
    stroke->set_unknown_chunks(kept(future_chunk("TILT", "\x0c\0\0\0")));
    package.add_object(std::move(stroke));
    // An object of a kind from the future: the common header, then a sub-chunk of its own.
    {
        memo::StampObject model;
        model.set_id(memo::ObjectId(7, 7, 7, 7));
        model.set_time(1700000000);
        tarn::MemoryStream header;
        model.write(header);
        tarn::Chunk stamp;
        tarn::read_chunk(header, stamp);
        tarn::Chunk future(tarn::make_tag("HOLO"));
        future.payload().write(stamp.payload().bytes().data(), stamp.payload().bytes().size());
        tarn::write_chunk(future.payload(), future_chunk("MESH", "0123"));
        tarn::MemoryStream bytes;
        tarn::write_chunk(bytes, future);
        auto opaque = std::make_unique<memo::OpaqueObject>(40);
        if (opaque->read(bytes)) package.add_object(std::move(opaque));
    }
    package.unknown_chunks = kept(future_chunk("LANG", "\x02\0\0\0ja"));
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
