// Writes valid inputs for the fuzz targets into FOLDER/<target>/, the corpus to start from
// when a target is new or its format changed (scripts/fuzz --merge then keeps what adds
// coverage). Pictures come from our encoders and, for the layouts they do not write,
// from libpng directly.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "browser/favorites/InternetShortcut.h"
#include "browser/favorites/PathOrder.h"
#include "browser/history/HistoryFile.h"
#include "browser/settings/PasswordProtector.h"
#include "browser/settings/SettingsFile.h"
#include "foundation/image/BmpCodec.h"
#include "foundation/image/JpegCodec.h"
#include "foundation/image/PngCodec.h"
#include "foundation/image/PngTestFiles.h"  // tests/: libpng writes the odd layouts
#include "foundation/image/PpmCodec.h"
#include "foundation/image/TgaCodec.h"
#include "foundation/stream/FileStream.h"
#include "foundation/stream/MemoryStream.h"
#include "foundation/util/ShiftJis.h"
#include "fuzz/MemoryKeyStore.h"
#include "memo/EffectObject.h"
#include "memo/MemoFile.h"
#include "memo/OpaqueObject.h"
#include "memo/PhotoObject.h"
#include "memo/PrimitiveObject.h"
#include "memo/StampObject.h"
#include "memo/StrokeObject.h"
#include "memo/TextBoxObject.h"
#include "share/protocol/Access.h"
#include "share/protocol/Replies.h"
#include "share/protocol/Requests.h"

namespace {

namespace fs = std::filesystem;

// The output folder, set by main before any seed is written; put and settings_seeds build every
// path from it.
fs::path root;

// Writes the bytes to root/target/seed-name, creating the target folder if needed and truncating
// any file of the same name, so a second run gives the same corpus.
void put(const std::string& target, const std::string& name, std::string_view bytes) {
    fs::create_directories(root / target);
    std::ofstream out(root / target / ("seed-" + name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A chunk of a newer format: `tag` holding `payload`.
tarn::Chunk future_chunk(const char (&tag)[5], std::string_view payload) {
    tarn::Chunk chunk(tarn::make_tag(tag));
    chunk.payload().write(payload.data(), payload.size());
    return chunk;
}

// Wraps one chunk in an UnknownChunks list, the form that set_unknown_chunks and
// package.unknown_chunks take.
memo::UnknownChunks kept(const tarn::Chunk& chunk) {
    memo::UnknownChunks unknown;
    unknown.append(chunk);
    return unknown;
}

// Channels vary by column and row, so encoders see many colours and an alpha that falls across
// columns. For gradient(5, 3), the pixel at x=4, y=2 is red 160, green 80, blue 120 and alpha 215.
// Wider or taller pictures wrap modulo 256 through the casts.
tarn::RasterImage gradient(int width, int height) {
    tarn::RasterImage pixels;
    pixels.create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = pixels.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x * 40);
            p[1] = static_cast<std::uint8_t>(y * 40);
            p[2] = static_cast<std::uint8_t>((x + y) * 20);
            p[3] = static_cast<std::uint8_t>(255 - x * 10);
        }
    return pixels;
}

// Builds Codec on a copy of the picture plus any extra constructor arguments, such as the flags,
// numbers and bit counts passed below. A failed encode gives an empty string, which put still
// writes.
template <typename Codec, typename... Options>
std::string encoded(const tarn::RasterImage& pixels, Options... options) {
    tarn::RasterImage copy;
    copy.assign(pixels);
    Codec codec(copy, options...);
    tarn::MemoryStream out;
    if (!codec.encode(out)) return {};
    return std::string(out.bytes());
}

// Fills one package with every object kind and with parts of a newer format. memo_seeds and
// protocol_seeds each build their own package this way, so the memo file, the commit chunk and the
// commit request carry the same content.
void fill_with_every_kind(memo::MemoPackage& package) {
    package.address = "http://seed.test/";
    package.thumbnail = memo::Picture::encode_png(gradient(2, 2), true);
    auto stroke = std::make_unique<memo::StrokeObject>();
    stroke->points = {{1, 1}, {5, 5}};
    stroke->set_unknown_chunks(kept(future_chunk("TILT", "\x0c\0\0\0")));
    // An anchor of both ends, in a frame.
    memo::Anchor anchor;
    // Start and end share the quote, position, CSS path, offset and element box. Only their
    // recorded points differ, matching the stroke's first and last points.
    anchor.start.quote = memo::AnchorQuote{"日本語の見出し", "before ", " after"};
    anchor.start.position = {{120, 127}};
    anchor.start.css = "body > p:nth-of-type(2)";
    anchor.start.has_offset = true;
    anchor.start.offset = {3, -4};
    anchor.start.element = {10, 20, 300, 40};
    anchor.start.recorded = memo::Point{1, 1};
    // end is reached through ->, so it is filled by copying start before its recorded point is
    // changed.
    anchor.end = anchor.start;
    anchor.end->recorded = memo::Point{5, 5};
    anchor.frame = "http://seed.test/frame.html";
    stroke->set_anchor(anchor);
    package.add_object(std::move(stroke));
    // Parts of a newer format: an object of an unknown kind (the common header, then a
    // sub-chunk of its own) and an unknown top-level chunk, both kept as they came.
    {
        memo::StampObject model;
        model.set_id(memo::ObjectId(7, 7, 7, 7));
        model.set_time(1700000000);
        tarn::MemoryStream header;
        // Writing a stamp and reading its chunk back yields header bytes in the written layout,
        // with id 7,7,7,7 and the set time.
        model.write(header);
        tarn::Chunk stamp;
        tarn::read_chunk(header, stamp);
        tarn::Chunk future(tarn::make_tag("HOLO"));
        future.payload().write(stamp.payload().bytes().data(), stamp.payload().bytes().size());
        tarn::write_chunk(future.payload(), future_chunk("MESH", "0123"));
        tarn::MemoryStream bytes;
        tarn::write_chunk(bytes, future);
        // The assembled HOLO chunk is parsed through OpaqueObject. If that read fails, the package
        // just lacks this object and the seed is still written.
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
    auto jpeg = std::make_unique<memo::PhotoObject>();
    // This photo's JPEG comes from its own 4 by 4 gradient, unlike the 2 by 2 PNG that the
    // thumbnail and the first photo share.
    jpeg->picture = memo::Picture(memo::Picture::Format::Jpeg, encoded<tarn::JpegCodec>(gradient(4, 4), 80));
    package.add_object(std::move(jpeg));
    package.add_object(std::make_unique<memo::PrimitiveObject>());
    package.add_object(std::make_unique<memo::EffectObject>());
}

// Writes one package three ways: as a memo file for the package target, as its bare chunk for the
// commit target, and inside a package reply for the reply target.
void memo_seeds() {
    memo::MemoPackage package;
    fill_with_every_kind(package);
    tarn::MemoryStream file;
    memo::write_memo_file(file, {&package});
    put("package", "every-kind.pmo", file.bytes());
    // The commit target takes a CMEM payload: the package chunk alone.
    tarn::MemoryStream chunk;
    package.write(chunk);
    put("commit", "every-kind", chunk.bytes());
    put("reply", "package", tarn::chunk_bytes(share::package_reply(package)));
}

// Each seed is the chunk_bytes of one or more chunks from the share protocol writers. Several
// seeds join chunks together so that a target reads a sequence from one input.
void protocol_seeds() {
    put("request", "query", tarn::chunk_bytes(share::address_query_request({"http://a/", 5, true})));
    put("request", "fetch", tarn::chunk_bytes(share::package_fetch_request("http://a/")));
    put("request", "delete", tarn::chunk_bytes(share::package_delete_request("http://a/")));
    put("request", "poll", tarn::chunk_bytes(share::message_poll_request("taro")));
    put("request", "search-days",
        tarn::chunk_bytes(share::search_request({share::kSearchDays, 86400, 3, {}})));
    put("request", "search-text", tarn::chunk_bytes(share::search_request({share::kSearchText, 0, 1, "a"})));
    // Two search chunks in one seed: converted text holding a quote and an asterisk, then plain
    // text, each with different trailing numbers.
    put("request", "search-memo-text",
        tarn::chunk_bytes(
            share::search_request({share::kSearchMemoText, 0, 0, tarn::to_sjis("議事録 \"x*"), 1, 10})) +
            tarn::chunk_bytes(share::search_request({share::kSearchMemoText, 0, 0, "ab", 0, 500})));
    put("request", "users", tarn::chunk_bytes(share::user_list_request()));
    put("request", "send", tarn::chunk_bytes(share::message_send_request({"taro", "hanako", "hi"})));
    // A subscription, a committer's name, then a new set on the same connection.
    put("request", "subscribe",
        tarn::chunk_bytes(share::subscription_request({1, "taro", {"http://a/", "http://b/"}})) +
            tarn::chunk_bytes(share::client_id_request(7)) +
            tarn::chunk_bytes(share::subscription_request({2, "", {"http://a/"}})));
    // The fetch names package.address, so on one connection it asks for what the commit before it
    // carried.
    memo::MemoPackage package;
    fill_with_every_kind(package);
    // A commit, then a fetch of what it stored, in one connection.
    put("request", "commit-fetch",
        tarn::chunk_bytes(share::package_commit_request(package)) +
            tarn::chunk_bytes(share::package_fetch_request(package.address)));

    // Access: a login, a wrong token, the right one and a request after it; the answers.
    const std::string token = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    // The wrong token has the right length of 64 characters, and a user list request falls between
    // it and the right token. The right token is the same string the access fuzzer registers for
    // alice.
    put("access", "login-auth",
        tarn::chunk_bytes(share::login_request("alice", "secret")) +
            tarn::chunk_bytes(share::auth_request(std::string(64, 'f'))) +
            tarn::chunk_bytes(share::user_list_request()) + tarn::chunk_bytes(share::auth_request(token)) +
            tarn::chunk_bytes(share::message_poll_request("bob")));
    // A token answer with a lifetime number, then a denial whose message is converted by to_sjis.
    put("access", "answers",
        tarn::chunk_bytes(share::token_reply({share::LoginStatus::Ok, token, 86400})) +
            tarn::chunk_bytes(share::deny_reply(tarn::to_sjis("ログインしてください"))));

    put("reply", "query", tarn::chunk_bytes(share::query_reply(true)));
    put("reply", "search", tarn::chunk_bytes(share::search_reply({{"http://a/", 7}, {"http://b/", 8}})));
    put("reply", "users", tarn::chunk_bytes(share::user_list_reply({"taro", "hanako"})));
    put("reply", "messages", tarn::chunk_bytes(share::message_list_reply({{"taro", "hanako", "hi"}})));
    // What a notice connection carries, in one stream.
    put("reply", "notices",
        tarn::chunk_bytes(share::subscription_reply({share::SubscriptionStatus::Subscribed, 7, 30, 256, 3})) +
            tarn::chunk_bytes(share::package_change_notice({"http://a/", 9})) +
            tarn::chunk_bytes(share::message_waiting_notice()) +
            tarn::chunk_bytes(share::heartbeat_notice()) + tarn::chunk_bytes(share::resync_notice()));
}

// Most picture seeds come from a 5 by 3 gradient run through each codec's own encoder.
void picture_seeds() {
    const tarn::RasterImage pixels = gradient(5, 3);
    put("png", "rgba", encoded<tarn::PngCodec>(pixels, true));
    put("png", "rgb", encoded<tarn::PngCodec>(pixels, false));
    using image_fixtures::PngRecipe;
    // At bit depth 2, a four-pixel row packs into one byte, so rows holds one byte per row.
    // palette_alpha covers only the first two of the four entries, and PNG treats the rest as
    // opaque.
    PngRecipe palette{.width = 4, .height = 2, .color_type = PNG_COLOR_TYPE_PALETTE, .bit_depth = 2};
    palette.rows = {0x1b, 0xe4};
    palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
    palette.palette_alpha = {0, 128};
    put("png", "palette", image_fixtures::make_png(palette));
    // Grey plus alpha at 16 bits takes 4 bytes per pixel, so two rows of two pixels need 16 bytes.
    // Interlacing, gamma and a text entry add paths that a plain file skips.
    PngRecipe grey{.width = 2, .height = 2, .color_type = PNG_COLOR_TYPE_GRAY_ALPHA, .bit_depth = 16};
    grey.rows.assign(16, 0x7f);
    grey.interlaced = true;
    grey.gamma = 0.45455;
    grey.text_key = "Comment";
    grey.text = "seed";
    put("png", "grey16-interlaced", image_fixtures::make_png(grey));

    put("jpeg", "colour", encoded<tarn::JpegCodec>(pixels, 90, 3));
    put("jpeg", "grey", encoded<tarn::JpegCodec>(pixels, 50, 1));
    put("jpeg", "cmyk", encoded<tarn::JpegCodec>(pixels, 50, 4));
    // One BMP seed per bit count, named like "24-bit"; the TGA loop below does the same for three
    // counts.
    for (int bits : {8, 16, 24, 32})
        put("bmp", std::to_string(bits) + "-bit", encoded<tarn::BmpCodec>(pixels, bits));
    put("ppm", "binary", encoded<tarn::PpmCodec>(pixels));
    // A hand-written text PPM with a comment line: 2 by 1 pixels, a maximum of 255, and two RGB
    // triples separated by extra spaces.
    put("ppm", "text", "P3\n# a comment\n2 1\n255\n255 0 0  0 0 255\n");
    // The explicit length 15 is the 11-byte header plus four one-byte samples for 2 by 2 grey.
    put("ppm", "grey", std::string("P5 2 2 255\n\x01\x02\x03\x04", 15));
    for (int bits : {16, 24, 32})
        put("tga", std::to_string(bits) + "-bit", encoded<tarn::TgaCodec>(pixels, bits));
}

// SaveSettings writes these XML files itself, so the folder is made here and the seed- prefix is
// written into each name. One file sets every field listed here and one keeps the defaults.
void settings_seeds() {
    pelko::AppSettings settings;
    settings.band_layout = {{"ToolBar", 300, false}, {"AddressBar", 500, true}};
    settings.open_tabs = {{"http://a/", true, 30, {{"http://b/", "B"}, {"http://c/", "C & <D>"}}}};
    settings.closed_tabs = {{"closed", "http://d/"}};
    settings.private_area = {"http://private/"};
    settings.proxy_list = {"proxy:8080", "other:3128"};
    settings.proxy_mode = 2;
    settings.proxy_login = "login";
    settings.proxy_password = "secret";
    settings.user_name = "\x93\xfa\x96\x7b";  // Shift_JIS
    settings.key_assignments = {{"F5", 3}, {"CTRL + W", 7}};
    settings.rebuild_gesture_index();
    // The protector takes its keys from an in-process MemoryKeyStore.
    pelko::PasswordProtector protector(std::make_unique<fuzz_support::MemoryKeyStore>());
    fs::create_directories(root / "settings");
    pelko::SaveSettings((root / "settings" / "seed-full.xml").string(), settings, protector);
    pelko::SaveSettings((root / "settings" / "seed-default.xml").string(), pelko::AppSettings(), protector);
}

// One seed comes from shortcut_bytes with non-ASCII bytes in the address and one is a minimal CRLF
// file. The third has a comment, a DEFAULT section, a lower-case section name in spaces, and a key
// with spaces around it.
void shortcut_seeds() {
    put("shortcut", "written", pelko::shortcut_bytes("http://example.test/\x83\x79\x81\x5b\x83\x57"));
    put("shortcut", "plain", "[InternetShortcut]\r\nURL=http://example.test/\r\n");
    put("shortcut", "sections",
        "; comment\n[DEFAULT]\nBASEURL=http://a/\n[ internetshortcut ]\nIconIndex=0\n url = http://b/ \n");
}

// Three visits in rising time order, the last at 1,700,000,000, which equals the history fuzzer's
// fixed present.
void places_seeds() {
    const std::vector<pelko::VisitRecord> visits = {{"http://a.test/", 1'699'990'000},
                                                    {"http://b.test/\x83\x79", 1'699'999'000},
                                                    {"about:blank", 1'700'000'000}};
    const std::string history = pelko::encode_history(visits);
    put("history", "three-visits", history);
    // A chunk of another kind between records, and a file cut short inside its last record.
    put("history", "other-chunk",
        history.substr(0, history.size() / 3) + tarn::chunk_bytes(future_chunk("NOTE", "kept?")) +
            history.substr(history.size() / 3));
    put("history", "cut-short", history.substr(0, history.size() - 5));

    // Order paths include a folder listed before a file inside it and a folder name outside ASCII,
    // encoded by PathOrder itself.
    pelko::PathOrder order;
    for (const char* path :
         {"/home/u/.local/share/Pelko/Favorites/Links", "/home/u/.local/share/Pelko/Favorites/a.url",
          "/home/u/.local/share/Pelko/Favorites/Links/b.url",
          "/home/u/.local/share/Pelko/Favorites/新しいフォルダ"})
        order.append(path);
    put("order", "favorites", order.encode());
    // A hand-edited order mixes CRLF and LF, has an empty line, repeats a path, and lists a folder
    // before its file.
    put("order", "hand-edited", "/f/a.url\r\n\n/f/a.url\n/f/b\n/f/b/c.url");
}

}  // namespace

// Takes exactly one argument, the output folder; anything else prints usage and returns 2. root
// must be set before the seed writers run, and each writes into its own target subfolders.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
        return 2;
    }
    root = argv[1];
    memo_seeds();
    protocol_seeds();
    picture_seeds();
    settings_seeds();
    shortcut_seeds();
    places_seeds();
    return 0;
}
