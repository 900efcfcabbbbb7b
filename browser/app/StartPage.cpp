/*
 * Fills the shipped start-page template, writes it into the data folder and returns the URI to
 * open: the written copy, else the shipped template, else empty.
 */
#include "browser/app/StartPage.h"

#include "browser/app/AddressUri.h"
#include "foundation/fs/FileSystem.h"
#include "foundation/xml/XmlText.h"

namespace pelko {

namespace {

void replace_all(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that itself contains the
    // placeholder is not replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::string start_page_html(const std::string& template_text, const std::string& server, const std::string& help_uri) {
    std::string page = template_text;
    // The server is escaped before it enters the page; an empty server shows the note on how to
    // set one.
    const std::string shown = server.empty() ? "共有サーバは設定されていません。設定の「通信」でサーバのアドレスを入れると、メモを共有できます。"
                                             : "このブラウザは共有サーバ " + tarn::xml_escape_attribute(server) +
                                                   " とメモを共有します。";
    replace_all(page, "{{SERVER}}", shown);
    replace_all(page, "{{HELP}}", tarn::xml_escape_attribute(help_uri));
    return page;
}

std::string write_start_page(const std::string& program_dir, const std::string& data_dir, const std::string& server) {
    tarn::FileSystem& fs = tarn::FileSystem::real();
    const std::string shipped = program_dir + "/start/index.html";
    std::string template_text, error;
    // With no readable template there is no start page, and an empty string is returned.
    if (!fs.read_file(shipped, template_text, error)) return {};
    const std::string page = start_page_html(template_text, server, uri_for_address(program_dir + "/help/index.html"));
    const std::string written = data_dir + "/start.html";
    std::string current;
    // Written again only when it changed: its memos stay under one address either way.
    if ((fs.read_file(written, current, error) && current == page) || tarn::write_file_atomically(fs, written, page))
        return uri_for_address(written);
    // When writing fails, the template itself is shown with its placeholders unfilled.
    return uri_for_address(shipped);
}

}  // namespace pelko
