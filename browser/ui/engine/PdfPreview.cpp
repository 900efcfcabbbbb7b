/*
 * Points a WebKit print operation at a PDF file through GTK's print-to-file printer, with PDF
 * format and the file's URI as output, and opens such a file in the desktop's default viewer. When
 * no viewer can be launched, the failure is only logged.
 */
#include "browser/ui/engine/PdfPreview.h"

#include <giomm.h>
#include <glibmm.h>

#include "foundation/stream/DebugLog.h"

namespace pelko {

void print_to_pdf_file(WebKitPrintOperation* operation, const std::string& path) {
    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_settings_set_printer(settings, "Print to File");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, Glib::filename_to_uri(path).c_str());
    webkit_print_operation_set_print_settings(operation, settings);
    g_object_unref(settings);
}

void show_pdf(const std::string& path) {
    try {
        Gio::AppInfo::launch_default_for_uri(Glib::filename_to_uri(path));
    } catch (const Glib::Error&) {
        tarn::dlog() << "Print preview: no viewer\n";
    }
}

}  // namespace pelko
