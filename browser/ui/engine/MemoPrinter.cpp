/*
 * Prints a local page by loading it into a web view inside an offscreen window, then handing the
 * view to a WebKit print operation once the load finishes. The object owns itself through keep_
 * from start until finish posts done to the main loop, and that post drops the last reference.
 * Load and print errors set failed_. finish acts only once, whether it is reached from a load
 * error, a cancelled dialog or the operation's finished signal.
 */
#include "browser/ui/engine/MemoPrinter.h"

#include "browser/ui/engine/PdfPreview.h"
#include "foundation/stream/DebugLog.h"

namespace pelko {

void MemoPrinter::start(const std::string& page, Mode mode, Gtk::Window* parent, const std::string& pdf,
                        std::function<void(bool)> done) {
    std::shared_ptr<MemoPrinter> printer(new MemoPrinter(mode, parent, pdf, std::move(done)));
    // Nothing else owns the printer. Without this self-reference it would be destroyed when start
    // returns, while the signal handlers still point at it.
    printer->keep_ = printer;
    try {
        webkit_web_view_load_uri(printer->view_, Glib::filename_to_uri(page).c_str());
    } catch (const Glib::Error&) {
        printer->finish(false);
    }
}

MemoPrinter::MemoPrinter(Mode mode, Gtk::Window* parent, std::string pdf, std::function<void(bool)> done)
    : mode_(mode), parent_(parent), pdf_(std::move(pdf)), done_(std::move(done)) {
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new());
    gtk_widget_set_size_request(GTK_WIDGET(view_), 700, 900);
    window_.add(*Glib::wrap(GTK_WIDGET(view_)));
    window_.show_all();
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed), this);
}

MemoPrinter::~MemoPrinter() {
    g_signal_handlers_disconnect_by_data(view_, this);
    if (operation_ != nullptr) {
        g_signal_handlers_disconnect_by_data(operation_, this);
        g_object_unref(operation_);
    }
}

void MemoPrinter::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    auto* printer = static_cast<MemoPrinter*>(self);
    // Only the first finished load is acted on; a later one, after printing has started or ended,
    // is ignored.
    if (event != WEBKIT_LOAD_FINISHED || printer->finished_ || printer->operation_ != nullptr) return;
    if (printer->failed_) {
        printer->finish(false);
        return;
    }
    try {
        printer->print();
    } catch (...) {
        printer->finish(false);
    }
}

gboolean MemoPrinter::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer self) {
    // The load still finishes; the print is given up there.
    static_cast<MemoPrinter*>(self)->failed_ = true;
    return FALSE;
}

void MemoPrinter::print() {
    operation_ = webkit_print_operation_new(view_);
    g_signal_connect(operation_, "finished", G_CALLBACK(on_print_finished), this);
    g_signal_connect(operation_, "failed", G_CALLBACK(on_print_failed), this);
    if (mode_ == Mode::Preview) {
        print_to_pdf_file(operation_, pdf_);
        // Preview shows no dialog: the operation writes straight to the PDF path and reports
        // through its finished or failed signal.
        webkit_print_operation_print(operation_);
        return;
    }
    const WebKitPrintOperationResponse response =
        webkit_print_operation_run_dialog(operation_, parent_ != nullptr ? parent_->gobj() : nullptr);
    // A cancelled dialog prints nothing and reports nothing more.
    if (response == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) finish(false);
}

void MemoPrinter::on_print_finished(WebKitPrintOperation*, gpointer self) {
    auto* printer = static_cast<MemoPrinter*>(self);
    // The result is false when the failed signal or a load error set failed_ earlier.
    printer->finish(!printer->failed_);
}

void MemoPrinter::on_print_failed(WebKitPrintOperation*, GError* error, gpointer self) {
    tarn::dlog() << "Print with memo: " << (error != nullptr ? error->message : "failed") << "\n";
    static_cast<MemoPrinter*>(self)->failed_ = true;
}

void MemoPrinter::finish(bool ok) {
    if (finished_) return;
    finished_ = true;
    // Reported from the main loop: the engine's print may still be unwinding now.
    auto keep = std::make_shared<std::shared_ptr<MemoPrinter>>(std::move(keep_));
    Glib::signal_idle().connect_once([keep, ok] {
        try {
            if ((*keep)->done_) (*keep)->done_(ok);
        } catch (...) {
            tarn::dlog() << "Print with memo: handler failed\n";
        }
    });
}

}  // namespace pelko
