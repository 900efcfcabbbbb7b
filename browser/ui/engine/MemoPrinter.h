#pragma once

#include <gtkmm.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

namespace pelko {

// Prints a local page (the overlay page of a print with memos) through a hidden web view:
// with the print dialog, or, for the preview, to a PDF file that the desktop's viewer then
// shows. The printer keeps itself and its view alive until the print has finished and `done`
// has run (from the main loop). UI thread only.
class MemoPrinter {
public:
    enum class Mode { Print, Preview };

    // `page` and `pdf` are UTF-8 paths; `pdf` is written in the preview mode only. `parent`
    // (may be null) owns the print dialog and must outlive it. `done` gets whether the page
    // was printed (the dialog was not cancelled) or the PDF file was written.
    static void start(const std::string& page, Mode mode, Gtk::Window* parent, const std::string& pdf,
                      std::function<void(bool)> done);

    ~MemoPrinter();

private:
    MemoPrinter(Mode mode, Gtk::Window* parent, std::string pdf, std::function<void(bool)> done);

    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer self);
    static void on_print_finished(WebKitPrintOperation*, gpointer self);
    static void on_print_failed(WebKitPrintOperation*, GError*, gpointer self);

    void print();
    void finish(bool ok);

    Mode mode_;
    Gtk::Window* parent_;
    std::string pdf_;
    std::function<void(bool)> done_;
    Gtk::OffscreenWindow window_;
    WebKitWebView* view_ = nullptr;  // owned by window_
    WebKitPrintOperation* operation_ = nullptr;
    bool failed_ = false;
    bool finished_ = false;
    std::shared_ptr<MemoPrinter> keep_;
};

}  // namespace pelko
