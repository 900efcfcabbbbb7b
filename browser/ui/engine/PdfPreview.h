#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace pelko {

// The print previews: a page printed to a PDF file, which the desktop's viewer then shows.
// UI thread only.

// Points `operation` at the PDF file `path` (UTF-8) instead of a printer.
void print_to_pdf_file(WebKitPrintOperation* operation, const std::string& path);
// Opens the PDF file in the desktop's viewer; without one, only the debug log says so.
void show_pdf(const std::string& path);

}  // namespace pelko
