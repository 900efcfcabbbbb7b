/*
 * Tracks what the desktop clipboard offers by asking for its targets each time the owner changes,
 * caching three flags and running `changed` when the answer arrives. Reading blocks in
 * wait_for_contents or wait_for_image. Writing offers memo bytes plus an optional PNG, or a pixbuf
 * picture. Pixels are converted between RasterImage's B, G, R, A order and the pixbuf's R, G, B(,
 * A) order. Callbacks hold a weak_ptr to alive_, which expires when the object is destroyed, so a
 * late reply or data request touches nothing.
 */
#include "layer/ui/GtkSystemClipboard.h"

#include "foundation/image/PngCodec.h"
#include "foundation/stream/DebugLog.h"
#include "foundation/stream/MemoryStream.h"
#include "layer/edit/MemoClipboard.h"

namespace layer {

namespace {

// Encodes a copy, leaving the caller's picture as it was; an empty picture or a failed encode
// gives an empty string, which put_memo reads as no PNG.
std::string png_of(const tarn::RasterImage& picture) {
    if (picture.empty()) return {};
    tarn::RasterImage copy = picture;
    tarn::PngCodec codec(copy, true);
    tarn::MemoryStream out;
    if (!codec.encode(out)) return {};
    return std::string(out.bytes());
}

// rfind at position 0 is a prefix test: "image/png" matches, and so does any other "image/"
// target.
bool is_picture_target(const Glib::ustring& target) { return target.raw().rfind("image/", 0) == 0; }

bool is_text_target(const Glib::ustring& target) {
    const std::string& t = target.raw();
    // The prefix test also accepts "text/plain;charset=utf-8".
    return t == "UTF8_STRING" || t == "STRING" || t == "TEXT" || t == "COMPOUND_TEXT" || t.rfind("text/plain", 0) == 0;
}

}  // namespace

GtkSystemClipboard::GtkSystemClipboard(std::function<void()> changed)
    : clipboard_(Gtk::Clipboard::get()), changed_(std::move(changed)) {
    owner_change_ = clipboard_->signal_owner_change().connect([this](GdkEventOwnerChange*) { ask_targets(); });
    ask_targets();
}

GtkSystemClipboard::~GtkSystemClipboard() {
    *alive_ = false;
    owner_change_.disconnect();
}

void GtkSystemClipboard::ask_targets() {
    std::weak_ptr<bool> alive = alive_;
    clipboard_->request_targets([this, alive](const std::vector<Glib::ustring>& targets) {
        if (alive.expired()) return;
        on_targets(targets);
    });
}

void GtkSystemClipboard::on_targets(const std::vector<Glib::ustring>& targets) {
    // Flags are reset on each answer, so a target the new owner no longer offers clears its flag.
    has_memo_ = has_picture_ = has_text_ = false;
    for (const Glib::ustring& target : targets) {
        has_memo_ = has_memo_ || target.raw() == kMemoTarget;
        has_picture_ = has_picture_ || is_picture_target(target);
        has_text_ = has_text_ || is_text_target(target);
    }
    if (changed_) changed_();
}

std::optional<std::string> GtkSystemClipboard::memo() {
    Gtk::SelectionData data = clipboard_->wait_for_contents(kMemoTarget);
    // A length of 0 or less covers no owner, a failed read and empty data; oversized data is
    // refused before it is copied into a string.
    if (data.get_length() <= 0 || static_cast<std::size_t>(data.get_length()) > MemoClipboard::kMaxBytes)
        return std::nullopt;
    return data.get_data_as_string();
}

std::optional<tarn::RasterImage> GtkSystemClipboard::picture() {
    Glib::RefPtr<Gdk::Pixbuf> pixbuf = clipboard_->wait_for_image();
    // Only 8-bit RGB pixbufs with at least three channels are read; four channels mean the last
    // one is alpha.
    if (!pixbuf || pixbuf->get_bits_per_sample() != 8 || pixbuf->get_colorspace() != Gdk::COLORSPACE_RGB)
        return std::nullopt;
    const int width = pixbuf->get_width();
    const int height = pixbuf->get_height();
    const int channels = pixbuf->get_n_channels();
    if (channels < 3) return std::nullopt;
    tarn::RasterImage image(width, height);
    const guint8* pixels = pixbuf->get_pixels();
    const int stride = pixbuf->get_rowstride();
    for (int y = 0; y < height; ++y) {
        const guint8* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            const guint8* p = row + static_cast<std::ptrdiff_t>(x) * channels;
            std::uint8_t* out = image.pixel(x, y);
            // R and B swap places; without an alpha channel the pixel is opaque (255).
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
            out[3] = channels == 4 ? p[3] : 255;
        }
    }
    return image;
}

void GtkSystemClipboard::put_memo(std::string bytes, tarn::RasterImage picture) {
    memo_bytes_ = std::move(bytes);
    png_bytes_ = png_of(picture);
    // The memo target is always offered; "image/png" only when encoding succeeded.
    std::vector<Gtk::TargetEntry> targets{Gtk::TargetEntry(kMemoTarget)};
    if (!png_bytes_.empty()) targets.emplace_back("image/png");
    std::weak_ptr<bool> alive = alive_;
    clipboard_->set(
        targets,
        [this, alive](Gtk::SelectionData& data, guint) {
            if (alive.expired()) return;
            // Only two targets are offered, so anything but the memo target is served the PNG
            // bytes.
            const std::string& offered = data.get_target() == kMemoTarget ? memo_bytes_ : png_bytes_;
            data.set(data.get_target(), 8, reinterpret_cast<const guint8*>(offered.data()),
                     static_cast<int>(offered.size()));
        },
        [] {});
    // The flags are set directly for what was just offered.
    has_memo_ = true;
    has_picture_ = !png_bytes_.empty();
    has_text_ = false;
    if (changed_) changed_();
}

void GtkSystemClipboard::put_picture(tarn::RasterImage picture) {
    if (picture.empty()) return;
    try {
        // Pixbuf creation or set_image may throw Glib::Error; then it is only logged, and the
        // flags and `changed` are left alone.
        Glib::RefPtr<Gdk::Pixbuf> pixbuf = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, true, 8, picture.width(), picture.height());
        guint8* pixels = pixbuf->get_pixels();
        const int stride = pixbuf->get_rowstride();
        for (std::int32_t y = 0; y < picture.height(); ++y)
            for (std::int32_t x = 0; x < picture.width(); ++x) {
                const std::uint8_t* in = picture.pixel(x, y);
                // Four bytes per pixel, since the pixbuf was created with alpha.
                guint8* out = pixels + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(x) * 4;
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = in[3];
            }
        clipboard_->set_image(pixbuf);
        has_memo_ = false;
        has_picture_ = true;
        has_text_ = false;
        if (changed_) changed_();
    } catch (const Glib::Error& error) {
        tarn::dlog() << "Clipboard picture: " << error.what() << "\n";
    }
}

}  // namespace layer
