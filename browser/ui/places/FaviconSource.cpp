/*
 * Fetches page icons asynchronously from the WebKit favicon database and hands each one, as a
 * 16-pixel pixbuf, to the caller's answer; it also supplies the themed page and folder icons used
 * until a real icon arrives. `request` packs the answer and a shared alive flag into a heap
 * `Pending` that travels through the engine as callback data, and `on_icon` takes ownership of it
 * when the lookup completes. The destructor clears the flag and cancels the shared cancellable, so
 * completions that still arrive drop their icon instead of calling an answer.
 */
#include "browser/ui/places/FaviconSource.h"

#include <gtkmm/icontheme.h>

namespace pelko {

namespace {

// Themed icons are loaded at this size, and favicons of any other size are rescaled to it.
constexpr int kIconSize = 16;

// A failed theme lookup gives an empty pointer instead of an exception.
Glib::RefPtr<Gdk::Pixbuf> themed(const char* name) {
    try {
        return Gtk::IconTheme::get_default()->load_icon(name, kIconSize, Gtk::ICON_LOOKUP_GENERIC_FALLBACK);
    } catch (const Glib::Error&) {
        return {};
    }
}

}  // namespace

Glib::RefPtr<Gdk::Pixbuf> generic_page_icon() {
    // Loaded on the first call and shared by every later one; a failed lookup stays empty for the
    // rest of the run.
    static Glib::RefPtr<Gdk::Pixbuf> icon = themed("text-html");
    return icon;
}

Glib::RefPtr<Gdk::Pixbuf> generic_folder_icon() {
    static Glib::RefPtr<Gdk::Pixbuf> icon = themed("folder");
    return icon;
}

struct FaviconSource::Pending {
    Answer answer;
    // Shares the source's flag, so the callback can still read it after the source is gone.
    std::shared_ptr<bool> alive;
};

FaviconSource::FaviconSource(WebKitWebContext* context)
    : context_(WEBKIT_WEB_CONTEXT(g_object_ref(context))),
      cancellable_(g_cancellable_new()),
      alive_(std::make_shared<bool>(true)) {}

FaviconSource::~FaviconSource() {
    *alive_ = false;
    // The flag is cleared before cancelling, so no completion answers after this point.
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
    g_object_unref(context_);
}

void FaviconSource::request(const std::string& address, Answer answer) {
    WebKitFaviconDatabase* database = webkit_web_context_get_favicon_database(context_);
    if (database == nullptr || address.empty()) return;
    // Freed by the callback, which the engine always calls (cancelled or not).
    auto* pending = new Pending{std::move(answer), alive_};
    webkit_favicon_database_get_favicon(database, address.c_str(), cancellable_, &FaviconSource::on_icon,
                                        pending);
}

void FaviconSource::on_icon(GObject* source, GAsyncResult* result, gpointer data) {
    // Taking ownership here frees the request on every return below, including failure and
    // cancellation.
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    cairo_surface_t* surface =
        webkit_favicon_database_get_favicon_finish(WEBKIT_FAVICON_DATABASE(source), result, nullptr);
    // Null on error or cancellation; the error itself is discarded.
    if (surface == nullptr) return;
    GdkPixbuf* pixbuf = nullptr;
    // Only image surfaces have the pixel data a pixbuf is copied from.
    if (cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
        const int width = cairo_image_surface_get_width(surface);
        const int height = cairo_image_surface_get_height(surface);
        if (width > 0 && height > 0) pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, width, height);
    }
    cairo_surface_destroy(surface);
    if (pixbuf == nullptr || !*pending->alive) {
        // Not wrapped yet, so the reference must be dropped by hand.
        if (pixbuf != nullptr) g_object_unref(pixbuf);
        return;
    }
    Glib::RefPtr<Gdk::Pixbuf> icon = Glib::wrap(pixbuf);
    // For example, a 32×32 favicon is scaled down to 16×16.
    if (icon->get_width() != kIconSize || icon->get_height() != kIconSize)
        icon = icon->scale_simple(kIconSize, kIconSize, Gdk::INTERP_BILINEAR);
    try {
        pending->answer(icon);
    } catch (...) {
        // Nothing may leave a C callback; a list that went away meanwhile just misses its icon.
    }
}

}  // namespace pelko
