#pragma once

#include <string>

namespace pelko {

// The start page a first run shows (and the home command opens): the shipped page
// `<program>/start/index.html` with the share server of this run and the address of the help
// page filled in, written to `<data>/start.html`. A normal local page: memos can be drawn on
// it, and like other local pages it is not shared unless the user shares local pages.

// The page's text from the shipped template: "{{SERVER}}" becomes the server ("host:port",
// UTF-8; empty: none set) and "{{HELP}}" the help page's address, both escaped. Plain logic.
std::string start_page_html(const std::string& template_text, const std::string& server, const std::string& help_uri);

// Writes the start page for this run (temporary file and rename) and answers its file URI;
// the shipped template's own URI when the data folder cannot take it, empty when there is
// no template either.
std::string write_start_page(const std::string& program_dir, const std::string& data_dir, const std::string& server);

}  // namespace pelko
