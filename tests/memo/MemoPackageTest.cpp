/*
 * Tests the memo package: a PACK chunk holding fixed sub-chunks and an OBJS list, where each
 * object is written as a 32-bit type code followed by its own chunk. fill builds a package with
 * one object of every kind, an OpaqueObject holding a kind this program does not know, and unknown
 * chunks at both object and package level. The tests check a byte-exact round trip and that
 * objects keep their place. They also check that non-packages and truncated input are refused, and
 * that pictures stay as bytes and are decoded only within decode_budget. LogCapture collects debug
 * log lines so the reader's messages can be compared.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "support/ChunkBytes.h"
#include "foundation/image/JpegCodec.h"
#include "foundation/stream/DebugLog.h"
#include "foundation/stream/IOException.h"
#include "memo/EffectObject.h"
#include "memo/MemoFile.h"
#include "memo/OpaqueObject.h"
#include "memo/PhotoObject.h"
#include "memo/PrimitiveObject.h"
#include "memo/StampObject.h"
#include "memo/StrokeObject.h"
#include "memo/TextBoxObject.h"

using namespace memo;
using namespace fixture;

namespace {

// Four bytes per pixel, derived from the coordinates and wrapping at 256, so nearly every pixel
// differs. Byte 3 is the alpha channel.
tarn::RasterImage gradient(int w, int h) {
    tarn::RasterImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x * 7);
            p[1] = static_cast<std::uint8_t>(y * 11);
            p[2] = static_cast<std::uint8_t>(x + y);
            p[3] = static_cast<std::uint8_t>(255 - x);
        }
    return image;
}

// Chunks given as bytes, kept as a reader keeps the ones it does not know.
UnknownChunks unknown(const std::string& bytes) {
    UnknownChunks kept;
    tarn::MemoryStream in(bytes);
    tarn::Chunk one;
    while (tarn::read_chunk(in, one)) kept.append(one);
    return kept;
}

// kFutureObject has a tag no kind reads, the usual GUID and TIME header, and a WAVE sub-chunk. Its
// id (5,6,7,8) is checked after the round trip.
const std::string kStrokeExtra = chunk("XTRA", "pressure") + chunk("XTR2", "");
const std::string kFutureObject = chunk("FUTR", chunk("GUID", chunk("MBID", le32(5) + le32(6) + le32(7) + le32(8))) +
                                                    chunk("TIME", le64(1700000050)) + chunk("WAVE", "sound"));
const std::string kPackageExtra = chunk("NEWS", "future");

// One object of every kind, an object of a kind from the future, and sub-chunks of a newer
// format, in a known order.
void fill(MemoPackage& package) {
    package.address = "http://example.test/\x83\x81\x83\x82";
    package.time = 1700000100;
    package.last_receive = 1700000000;
    package.page_width = 1024;
    package.text_size = 3;
    package.thumbnail = Picture::encode_png(gradient(32, 32), true);
    // The order of the objects is fixed: 0 stroke, 1 opaque, 2 text box, 3 stamp, 4 photo, 5
    // primitive, 6 effect. The round trip test indexes by it.
    auto stroke = std::make_unique<StrokeObject>();
    stroke->points = {{1, 2}, {3, 4}, {5, 6}};
    stroke->set_unknown_chunks(unknown(kStrokeExtra));
    package.add_object(std::move(stroke));
    // 77 is the type code the opaque object is stored under. It reads the whole FUTR chunk and
    // keeps it.
    auto future = std::make_unique<OpaqueObject>(77);
    tarn::MemoryStream future_bytes(kFutureObject);
    future->read(future_bytes);
    package.add_object(std::move(future));
    package.unknown_chunks = unknown(kPackageExtra);
    auto text = std::make_unique<TextBoxObject>();
    text->text = "line\nhttp://x";
    package.add_object(std::move(text));
    auto stamp = std::make_unique<StampObject>();
    stamp->name = "good.tga";
    package.add_object(std::move(stamp));
    auto photo = std::make_unique<PhotoObject>();
    tarn::RasterImage pixels = gradient(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) pixels.pixel(x, y)[3] = 255;  // stored without alpha
    // Alpha is set to 255 first because the PNG is encoded without it, so the decoded pixels can
    // match these exactly.
    photo->picture = Picture::encode_png(pixels, false);
    photo->set_rect({0, 0, 5, 3});
    package.add_object(std::move(photo));
    package.add_object(std::make_unique<PrimitiveObject>());
    auto effect = std::make_unique<EffectObject>();
    effect->operation = EffectObject::kNegative;
    package.add_object(std::move(effect));
}

// Writes the package into a fresh memory stream and returns everything written.
std::string bytes_of(const MemoPackage& package) {
    tarn::MemoryStream out;
    package.write(out);
    return std::string(out.bytes());
}

// Equal when the sizes match and all 4 bytes of every pixel agree.
bool same_pixels(const tarn::RasterImage& a, const tarn::RasterImage& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (std::memcmp(a.pixel(x, y), b.pixel(x, y), 4) != 0) return false;
    return true;
}

// While it lives, every debug log line is appended to lines. The destructor removes the capture,
// because the lambda holds this and the log must not call it afterwards.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        tarn::dlog().set_capture([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { tarn::dlog().set_capture({}); }
};

}  // namespace

// With no thumbnail and no objects, only these fixed sub-chunks are written in this order.
// page_width appears twice in SIZE, and OBJS holds a count of 0.
TEST(MemoPackageFormat, EmptyPackageWritesTheFixedSubchunks) {
    MemoPackage package;
    package.address = "http://a/";
    package.page_width = 800;
    package.text_size = 2;
    package.time = 5;
    package.last_receive = 6;
    EXPECT_EQ(bytes_of(package), chunk("PACK", chunk("SURL", str("http://a/")) + chunk("SIZE", le32(800) + le32(800)) +
                                                   chunk("FONT", le32(2)) + chunk("TIME", le64(5)) + chunk("GFST", le64(6)) +
                                                   chunk("OBJS", le32(0))));
}

TEST(MemoPackageFormat, RoundTripKeepsEverythingInOrder) {
    MemoPackage original;
    fill(original);
    tarn::MemoryStream wire(bytes_of(original));
    MemoPackage back;
    ASSERT_TRUE(back.read(wire));
    EXPECT_EQ(back.address, original.address);
    EXPECT_EQ(back.time, original.time);
    EXPECT_EQ(back.last_receive, original.last_receive);
    EXPECT_EQ(back.page_width, 1024);
    EXPECT_EQ(back.text_size, 3u);
    EXPECT_EQ(back.thumbnail.bytes(), original.thumbnail.bytes()) << "the thumbnail's bytes are kept";
    // Far more than the 32 x 32 thumbnail needs, so decoding is not stopped by the budget.
    std::uint64_t budget = 1 << 20;
    ASSERT_NE(back.thumbnail.decoded(budget), nullptr);
    EXPECT_TRUE(same_pixels(*back.thumbnail.decoded(budget), gradient(32, 32))) << "thumbnail pixels survive exactly";
    ASSERT_EQ(back.object_count(), original.object_count());
    for (std::size_t i = 0; i < back.object_count(); ++i) {
        EXPECT_EQ(back.object_at(i)->TypeId(), original.object_at(i)->TypeId()) << i;
        EXPECT_EQ(back.object_at(i)->id(), original.object_at(i)->id()) << i;
        // Each object read points back to the package that read it, not to the original.
        EXPECT_EQ(back.object_at(i)->package(), &back);
    }
    // Index 4 is the photo, following the order set by fill.
    auto* photo = dynamic_cast<PhotoObject*>(back.object_at(4));
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->picture.bytes(), dynamic_cast<PhotoObject*>(original.object_at(4))->picture.bytes());
    ASSERT_NE(photo->pixels(), nullptr);
    EXPECT_TRUE(same_pixels(*photo->pixels(), *dynamic_cast<PhotoObject*>(original.object_at(4))->pixels()));
    EXPECT_EQ(back.object_at(0)->unknown_chunks().bytes(), kStrokeExtra);
    auto* future = dynamic_cast<OpaqueObject*>(back.object_at(1));
    ASSERT_NE(future, nullptr);
    EXPECT_EQ(future->bytes(), kFutureObject);
    EXPECT_EQ(future->id(), ObjectId(5, 6, 7, 8));
    EXPECT_EQ(back.unknown_chunks.bytes(), kPackageExtra);
    // Everything kept, unknown chunks and the opaque object included, is written back to the same
    // bytes.
    EXPECT_EQ(bytes_of(back), bytes_of(original)) << "a second write gives the same bytes";
}

// What a newer program added survives: unknown top-level chunks go after "OBJS", an object of
// an unknown kind stays in its place as it was, and the entries after it stay readable.
TEST(MemoPackageFormat, UnknownTagsAndKindsAreKeptInPlace) {
    // OBJS announces 4 entries. The first uses code 77, which no kind reads, and is kept whole.
    // The third is under code 2 but holds a stroke chunk, so it is refused, logged and dropped,
    // while the last stroke is still read. That leaves 3 objects.
    LogCapture log;
    StrokeObject stroke;
    stroke.set_id(ObjectId(9, 9, 9, 9));
    tarn::MemoryStream one;
    stroke.write(one);
    std::string stroke_bytes(one.bytes());
    const std::string alien = chunk("ALIE", "anything");
    std::string objs = le32(4) + le32(77) + alien + le32(1) + stroke_bytes +
                       le32(2) + stroke_bytes /* a stroke where a text box is announced */ + le32(1) + stroke_bytes;
    std::string known = chunk("SURL", str("u")) + chunk("SIZE", le32(640) + le32(640)) + chunk("FONT", le32(1)) +
                        chunk("TIME", le64(5)) + chunk("GFST", le64(6));
    tarn::MemoryStream in(chunk("PACK", chunk("NEWS", "future") + known + chunk("OBJS", objs) + chunk("LATE", "")));
    MemoPackage package;
    ASSERT_TRUE(package.read(in));
    EXPECT_EQ(package.address, "u");
    ASSERT_EQ(package.object_count(), 3u) << "the entries after an unknown kind stay readable";
    EXPECT_FALSE(package.object_at(0)->known_kind());
    EXPECT_EQ(log.lines, (std::vector<std::string>{"UnknownObject\n", "Fail load object\n"}));
    // On writing, the known sub-chunks come first and OBJS holds the corrected count of 3. NEWS
    // and LATE follow OBJS in the order read, even though NEWS came first in the input.
    EXPECT_EQ(bytes_of(package),
              chunk("PACK", known + chunk("OBJS", le32(3) + le32(77) + alien + le32(1) + stroke_bytes + le32(1) + stroke_bytes) +
                                chunk("NEWS", "future") + chunk("LATE", "")));

    package.clear();
    // clear also drops the package-level unknown chunks.
    EXPECT_TRUE(package.unknown_chunks.empty()) << "an emptied package keeps nothing of its past";
}

// A wrong outer tag and an empty stream both read as false.
TEST(MemoPackageFormat, NotAPackageOrBrokenDataGivesAClearResult) {
    MemoPackage package;
    tarn::MemoryStream other(chunk("PAC_", ""));
    EXPECT_FALSE(package.read(other));
    tarn::MemoryStream empty("");
    EXPECT_FALSE(package.read(empty));
    // A huge object count with no entries behind it reads as an empty list.
    tarn::MemoryStream count(chunk("PACK", chunk("OBJS", le32(0xFFFFFFFF))));
    EXPECT_TRUE(package.read(count));
    EXPECT_EQ(package.object_count(), 0u);
}

// Big-endian, the byte order PNG uses for the width and height in its header.
std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// Pictures travel and rest as the bytes they came in; only drawing decodes them, within
// the package's budget, so a lying header costs nothing on the way.
TEST(MemoPackagePictures, KeptAsBytesDecodedOnlyWithinTheBudget) {
    // The 16 bytes kept are the PNG signature plus the IHDR length and tag. Width and height then
    // become 60000. The 5 bytes from offset 24 are the rest of the IHDR fields, with no checksum
    // or image data after them.
    tarn::RasterImage small = gradient(4, 4);
    std::string png = Picture::encode_png(small, true).bytes();
    std::string big_png = Picture::encode_png(gradient(33, 2), true).bytes();
    // A PNG header claiming 60000 x 60000 pixels, and nothing behind it.
    std::string huge = png.substr(0, 16) + be32(60000) + be32(60000) + png.substr(24, 5);

    // Only a thumbnail that is a PNG of at most 32 x 32 is kept. A 33 x 2 picture, the huge header
    // and non-PNG bytes are dropped, yet the package read still succeeds.
    struct Thumb {
        const char* name;
        std::string bytes;
        bool kept;
    } thumbs[] = {{"32 x 32 or less", png, true},
                  {"wider than 32", big_png, false},
                  {"huge header", huge, false},
                  {"no PNG", "not a png", false}};
    for (const Thumb& t : thumbs) {
        MemoPackage package;
        tarn::MemoryStream in(chunk("PACK", chunk("SURL", str("http://a/")) + chunk("THUM", t.bytes)));
        ASSERT_TRUE(package.read(in)) << t.name;
        EXPECT_EQ(!package.thumbnail.empty(), t.kept) << t.name;
    }

    MemoPackage package;
    std::string photos;
    // Each photo is written on its own and prefixed with the kPhoto code, giving a valid OBJS
    // entry even when its picture bytes are not.
    for (const std::string& bytes : {huge, std::string("junk"), png, png}) {
        PhotoObject photo;
        photo.picture = Picture(Picture::Format::Png, bytes);
        tarn::MemoryStream one;
        photo.write(one);
        photos += le32(kPhoto) + std::string(one.bytes());
    }
    tarn::MemoryStream in(chunk("PACK", chunk("SURL", str("http://a/")) + chunk("OBJS", le32(4) + photos)));
    ASSERT_TRUE(package.read(in));
    ASSERT_EQ(package.object_count(), 4u) << "every photo is read, decodable or not";
    EXPECT_EQ(bytes_of(package).find(huge) != std::string::npos, true) << "written back unchanged";
    auto photo = [&](std::size_t i) { return dynamic_cast<const PhotoObject*>(package.object_at(i)); };
    EXPECT_EQ(photo(0)->pixels(), nullptr) << "too large: never decoded";
    EXPECT_EQ(photo(1)->pixels(), nullptr) << "does not decode";
    package.decode_budget = 16 + 15;
    ASSERT_NE(photo(2)->pixels(), nullptr);
    EXPECT_TRUE(same_pixels(*photo(2)->pixels(), small));
    EXPECT_EQ(photo(3)->pixels(), nullptr) << "the budget is spent";
    EXPECT_EQ(package.decode_budget, 15u);
}

// The size is read from the JPEG header without decoding. After a round trip, the format and bytes
// are unchanged and still decode to 9 pixels wide.
TEST(MemoPackagePictures, AJpegPhotoIsWrittenBackAsTheSameJpeg) {
    tarn::RasterImage pixels = gradient(9, 7);
    tarn::MemoryStream encoded;
    tarn::JpegCodec codec(pixels, 90);
    ASSERT_TRUE(codec.encode(encoded));
    PhotoObject photo;
    photo.picture = Picture(Picture::Format::Jpeg, std::string(encoded.bytes()));
    ASSERT_TRUE(photo.picture.size());
    EXPECT_EQ(photo.picture.size()->width, 9u);
    EXPECT_EQ(photo.picture.size()->height, 7u);
    tarn::MemoryStream out;
    photo.write(out);
    PhotoObject back;
    ASSERT_TRUE(back.read(out));
    EXPECT_EQ(back.picture.format(), Picture::Format::Jpeg);
    EXPECT_EQ(back.picture.bytes(), encoded.bytes());
    ASSERT_NE(back.pixels(), nullptr);
    EXPECT_EQ(back.pixels()->width(), 9);
}

// Reads every prefix of a full package. Each must either return false or throw IOException, and
// none may read as true.
TEST(MemoPackageFormat, EveryTruncationIsHandled) {
    MemoPackage original;
    fill(original);
    std::string bytes = bytes_of(original);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        tarn::MemoryStream in(bytes.substr(0, cut));
        MemoPackage package;
        try {
            EXPECT_FALSE(package.read(in)) << cut;  // only a cut header reads as "nothing"
        } catch (const tarn::IOException&) {
        }
    }
}

// Two packages written to one stream come back in the same order, each with its own address and
// objects.
TEST(MemoFile, ReadsEveryPackageOfAFile) {
    MemoPackage top, frame;
    top.address = "http://top/";
    frame.address = "http://frame/";
    frame.add_object(std::make_unique<StampObject>());
    tarn::MemoryStream file;
    write_memo_file(file, {&top, &frame});
    auto packages = read_memo_file(file);
    ASSERT_EQ(packages.size(), 2u);
    EXPECT_EQ(packages[0]->address, "http://top/");
    EXPECT_EQ(packages[1]->address, "http://frame/");
    EXPECT_EQ(packages[1]->object_count(), 1u);
}

// add_object gives a null id a generated one and keeps an id that is already set. It returns the
// stored object, which find_by_id then finds.
TEST(MemoPackage, AddFindRemoveAssign) {
    MemoPackage package;
    MemoObject* fresh = package.add_object(std::make_unique<StampObject>());
    EXPECT_FALSE(fresh->id().is_null());
    auto known = std::make_unique<StampObject>();
    known->set_id(ObjectId(1, 2, 3, 4));
    MemoObject* kept = package.add_object(std::move(known));
    EXPECT_EQ(kept->id(), ObjectId(1, 2, 3, 4));
    EXPECT_EQ(package.find_by_id(ObjectId(1, 2, 3, 4)), kept);

    MemoPackage copy;
    // assign makes new objects, distinct from the source's, and points them at the copy.
    copy.assign(package);
    ASSERT_EQ(copy.object_count(), 2u);
    EXPECT_NE(copy.object_at(1), kept);
    EXPECT_EQ(copy.object_at(1)->package(), &copy);

    package.remove_object(kept);
    EXPECT_EQ(package.object_count(), 1u);
    EXPECT_EQ(package.find_by_id(ObjectId(1, 2, 3, 4)), nullptr);
    package.clear();
    EXPECT_EQ(package.object_count(), 0u);
}
