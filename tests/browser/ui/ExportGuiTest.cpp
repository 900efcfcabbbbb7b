// A page with its memos leaving the browser, in this process on the test's display: pages
// come from a local HTTP server, the memo layer's web process extension is loaded, and what
// the commands write is read back from the files.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "UiFixture.h"
#include "browser/app/MemoFileImport.h"
#include "browser/ui/commands/ExportCommands.h"
#include "browser/ui/engine/CaptureCover.h"
#include "browser/ui/engine/PageBackup.h"
#include "foundation/image/PngCodec.h"
#include "foundation/image/RasterImage.h"
#include "foundation/stream/FileStream.h"
#include "layer/ui/PageCapture.h"
#include "memo/StrokeObject.h"
#include "support/LocalHttpServer.h"

namespace {

using layer::PageCapture;
using testing_support::LocalHttpServer;

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

// The image stores each pixel with blue first, so bytes 2, 1 and 0 give red, green and blue.
Rgb rgb_at(const tarn::RasterImage& image, int x, int y) {
    const std::uint8_t* p = image.pixel(x, y);
    return {p[2], p[1], p[0]};
}

// Any exception from opening or decoding is turned into false, so a missing or broken file fails
// the test's ASSERT with a message.
bool read_png(const std::string& path, tarn::RasterImage& image) {
    try {
        tarn::FileStream in(path, tarn::Read | tarn::Binary);
        tarn::PngCodec codec(image, false);
        return codec.decode(in);
    } catch (...) {
        return false;
    }
}

// Equals the div height in the test pages. With a zero margin on the body, this is the page height
// the layer reports.
constexpr int kPageHeight = 3000;
const Rgb kWhite{255, 255, 255};
const Rgb kBlueMarker{0, 0, 255};
// The memo strokes are given the color value 0x0000FF, and this red is what they must come out as
// in the picture.
const Rgb kRedStroke{255, 0, 0};

class ExportGui : public ui_testing::UiFixture {
protected:
    // The build's extension folder, so each page's web process loads the memo layer's extension.
    std::string extension_folder() const override { return PELKO_WEB_EXTENSIONS; }

    void SetUp() override {
        UiFixture::SetUp();
        // If UiFixture chose to skip, the server checks and pages are not set up.
        if (IsSkipped()) return;
        ASSERT_TRUE(server.running());
        // A page taller than the window, white, with a blue marker near its bottom.
        server.put("/tall.html",
                   LocalHttpServer::Response::of(
                       "text/html",
                       "<!DOCTYPE html><html><head><title>tall</title></head>"
                       "<body style=\"margin:0;background:#fff\"><div style=\"height:" +
                           std::to_string(kPageHeight) +
                           "px;position:relative\"><div style=\"position:absolute;left:100px;top:2800px;"
                           "width:100px;height:20px;background:#00f\"></div></div></body></html>"));
    }
    void TearDown() override {
        // The commands are dropped before the fixture tears down the store and renderer they were
        // built with.
        export_commands.reset();
        // The snapshot limit is static and shared by the process, so it is put back for later
        // tests even when a test changed it.
        PageCapture::set_snapshot_limit(PageCapture::kDefaultSnapshotLimit);
        UiFixture::TearDown();
    }

    // Loads the page and waits until the layer knows its full height.
    pelko::BrowserTab& open_page(const std::string& address, int height) {
        pelko::BrowserTab& tab = open_tab();
        EXPECT_TRUE(load(tab, address));
        // The page may load before the layer has heard its full height, so the test waits for the
        // top document to report exactly the expected height.
        EXPECT_TRUE(wait_until([&] {
            const layer::FrameDocument* top = tab.tab_layer().documents().top_document();
            return top != nullptr && top->page_height == height;
        })) << "no geometry";
        return tab;
    }

    // A red stroke 10 pixels wide across row `y` from x = 50 to x = 250.
    void add_stroke(const std::string& address, int y) {
        auto stroke = std::make_unique<memo::StrokeObject>();
        // A horizontal line from x 50 to x 250 at row y. Column 150 lies on it and column 300 lies
        // past its end.
        stroke->points = {{50, y}, {250, y}};
        stroke->width = 10;
        stroke->color = 0x0000FF;
        // The stroke joins the memo package for the page's address, which captures and saves look
        // up by URL later.
        store().package_for(address, true)->add_object(std::move(stroke));
    }

    // Starts the capture and runs the main loop until the completion callback sets the outcome. An
    // empty result means there was no top document or the capture did not finish within
    // kLoadLimit.
    std::optional<PageCapture::Outcome> capture(pelko::BrowserTab& tab, const PageCapture::Request& request) {
        std::optional<PageCapture::Outcome> outcome;
        const layer::FrameDocument* top = tab.tab_layer().documents().top_document();
        if (top == nullptr) return outcome;
        memo::LocalMemoStore& memos = store();
        // The lookup lambda lets the capture fetch each URL's memos from the fixture's store
        // without creating packages.
        PageCapture::start(
            tab.view().native(), *top, renderer(),
            [&memos](const std::string& url) { return memos.package_for(url, false); }, request,
            [&outcome](PageCapture::Outcome result) { outcome = result; });
        wait_until([&] { return outcome.has_value(); }, kLoadLimit);
        return outcome;
    }

    // The export commands on this tab, with messages collected instead of shown.
    pelko::ExportCommands& exports(pelko::BrowserTab& tab) {
        active = &tab;
        // The context reads the active tab through `active`, so a later exports call for another
        // tab retargets the commands. The parent window getter gives null, and the data and TEMP
        // folders lie inside the test folder.
        export_commands = std::make_unique<pelko::ExportCommands>(pelko::ExportContext{
            [this] { return active; }, []() -> Gtk::Window* { return nullptr; }, store(), renderer(),
            dir.file("data"), dir.file("data/TEMP"), PELKO_SOURCE_RESOURCES});
        // Messages are collected in order instead of shown, so tests can compare the exact
        // sequence.
        export_commands->set_message_sink(
            [this](const std::string& message) { messages.push_back(message); });
        return *export_commands;
    }

    // Scrolls the page as a user would have and waits until the layer has heard of it.
    void scroll_page_to(pelko::BrowserTab& tab, int y) {
        // The script runs without a completion callback, so only the layer's reported scroll
        // offset shows when the scroll took effect.
        webkit_web_view_evaluate_javascript(tab.view().native(),
                                            ("window.scrollTo(0, " + std::to_string(y) + ")").c_str(), -1,
                                            nullptr, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(
            wait_until([&] { return tab.tab_layer().documents().top_document()->scroll_offset.y == y; }));
    }

    // The capture's progress window while it is up.
    static Gtk::Dialog* progress_window() {
        // Only a visible top-level window with the capture's title counts, so a dialog that was
        // hidden or closed reads as gone.
        for (Gtk::Window* shown : Gtk::Window::list_toplevels())
            if (shown->get_title() == "ページを画像にして保存" && shown->get_visible())
                return dynamic_cast<Gtk::Dialog*>(shown);
        return nullptr;
    }
    // The first progress bar in the content area. The tests read its text as "done / total", and
    // empty text means no bar was found.
    static std::string progress_text(Gtk::Dialog& dialog) {
        for (Gtk::Widget* child : dialog.get_content_area()->get_children())
            if (auto* bar = dynamic_cast<Gtk::ProgressBar*>(child)) return bar->get_text();
        return {};
    }
    static bool covered(pelko::BrowserTab& tab) {
        // The tab counts as covered only while a CaptureCover child of its layer is mapped. A
        // cover that was hidden but not removed does not count.
        for (Gtk::Widget* child : tab.tab_layer().get_children())
            if (dynamic_cast<pelko::CaptureCover*>(child) != nullptr && child->get_mapped()) return true;
        return false;
    }

    LocalHttpServer server;
    pelko::BrowserTab* active = nullptr;
    std::unique_ptr<pelko::ExportCommands> export_commands;
    std::vector<std::string> messages;
};

// Answers an import's question with "merge" and notes the pages it opens.
class ImportAnswers : public pelko::MemoImportHost {
public:
    // Always answers Merge, so an import never stops to ask, and each page the import opens is
    // recorded for checking.
    Answer ask(const std::string&) override { return Answer::Merge; }
    void show_error(const std::string&) override {}
    void open_in_new_tab(const std::string& address) override { opened.push_back(address); }
    std::vector<std::string> opened;
};

TEST_F(ExportGui, TheWholePageIsWrittenWithTheMemoNearItsBottom) {
    // The whole-page snapshot, and the tiled path that pages beyond cairo's limit take.
    for (bool tiled : {false, true}) {
        SCOPED_TRACE(tiled ? "tiled" : "one snapshot");
        // With a limit of 1000, the 3000 px page cannot be taken in one snapshot and goes through
        // the tiled path. The default limit allows one snapshot.
        PageCapture::set_snapshot_limit(tiled ? 1000 : PageCapture::kDefaultSnapshotLimit);
        const std::string address = server.base() + "/tall.html";
        pelko::BrowserTab& tab = open_page(address, kPageHeight);
        // The stroke is added on the first pass only. The store keeps it, so the tiled pass still
        // finds red at row 2950.
        if (!tiled) add_stroke(address, 2950);

        const std::string path = dir.file(tiled ? "tiled.png" : "page.png");
        ASSERT_EQ(capture(tab, {path, std::nullopt}), PageCapture::Outcome::Written);
        tarn::RasterImage picture;
        ASSERT_TRUE(read_png(path, picture));
        EXPECT_EQ(picture.height(), kPageHeight);
        EXPECT_EQ(picture.width(), tab.tab_layer().documents().top_document()->page_width);
        // Column 150 lies inside the marker (x 100 to 200) at row 2810 (within 2800 to 2820), and
        // inside the stroke's span at row 2950. Row 2900 sits between them and column 300 is past
        // the stroke's end, so both must stay white.
        EXPECT_EQ(rgb_at(picture, 150, 2810), kBlueMarker);  // the page's own pixels
        EXPECT_EQ(rgb_at(picture, 150, 2950), kRedStroke);   // the memo where it belongs
        EXPECT_EQ(rgb_at(picture, 150, 2900), kWhite);
        EXPECT_EQ(rgb_at(picture, 300, 2950), kWhite);
        // The page goes back where the window showed it when the capture began.
        EXPECT_TRUE(
            wait_until([&] { return tab.tab_layer().documents().top_document()->scroll_offset.y == 0; }));
        // The window is dropped between passes, so the second pass opens its tab in a fresh
        // window.
        window.reset();
    }
}

TEST_F(ExportGui, AnAreaIsCapturedAloneAtItsPageCoordinates) {
    const std::string address = server.base() + "/tall.html";
    pelko::BrowserTab& tab = open_page(address, kPageHeight);
    add_stroke(address, 2950);
    const std::string path = dir.file("area.png");
    // The box runs from (100, 2790) to (300, 2960), giving a 200 by 170 picture whose origin is
    // page point (100, 2790).
    ASSERT_EQ(capture(tab, {path, layer::Box{100, 2790, 300, 2960}}), PageCapture::Outcome::Written);
    tarn::RasterImage picture;
    ASSERT_TRUE(read_png(path, picture));
    ASSERT_EQ(picture.width(), 200);
    ASSERT_EQ(picture.height(), 170);
    // Picture point (50, 20) is page point (150, 2810), inside the marker. (50, 160) is (150,
    // 2950), on the stroke. (180, 160) is (280, 2950), past the stroke's end at x 250.
    EXPECT_EQ(rgb_at(picture, 50, 20), kBlueMarker);
    EXPECT_EQ(rgb_at(picture, 50, 160), kRedStroke);
    EXPECT_EQ(rgb_at(picture, 180, 160), kWhite);
}

TEST_F(ExportGui, AFailedSaveKeepsTheOldFileAndShowsAnError) {
    const std::string address = server.base() + "/tall.html";
    pelko::BrowserTab& tab = open_page(address, kPageHeight);
    add_stroke(address, 2950);
    pelko::ExportCommands& commands = exports(tab);
    // A read-only folder stops everyone but root; a name that leaves no room for the
    // temporary file beside it stops root as well.
    const std::string folder = dir.file("locked");
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + std::string(250, 'p');
    testing_support::write_file_bytes(path, "old");
    // The folder keeps only the owner's read and execute bits, so nothing new can be created in
    // it.
    std::filesystem::permissions(folder,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);

    std::optional<bool> image;
    commands.save_page_image_to(tab, path, [&](bool ok) { image = ok; });
    ASSERT_TRUE(wait_until([&] { return image.has_value(); }, kLoadLimit));
    const bool memo_file = commands.save_memo_file_to(tab, path);
    // Write access is given back before the checks, so a failed check still leaves the temporary
    // folder removable.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);

    EXPECT_FALSE(*image);
    EXPECT_FALSE(memo_file);
    // Each failure reports its own message in the order the commands ran: the image first, then
    // the memo file.
    EXPECT_EQ(messages,
              (std::vector<std::string>{pelko::kImageSaveFailedMessage, pelko::kMemoSaveFailedMessage}));
    EXPECT_EQ(testing_support::read_file_bytes(path), "old");
}

TEST_F(ExportGui, AMemoFileSavedInOneDataFolderOpensInAnother) {
    const std::string address = server.base() + "/tall.html";
    pelko::BrowserTab& tab = open_page(address, kPageHeight);
    add_stroke(address, 2950);
    // A second stroke near the top gives the file two objects to carry across.
    add_stroke(address, 100);
    const std::string path = dir.file("page.pmo");
    ASSERT_TRUE(exports(tab).save_memo_file_to(tab, path));

    testing_support::TempDir other;
    std::filesystem::create_directories(other.file("memo"));
    // A separate data folder with its own store and host, standing in for another installation.
    testing_support::MainLoopStoreHost other_host;
    memo::LocalMemoStore other_store(other.file("memo"), other_host);
    ImportAnswers answers;
    ASSERT_TRUE(pelko::import_memo_file(path, other_store, answers));
    // Importing opens the page the memos belong to, and does so once.
    EXPECT_EQ(answers.opened, std::vector<std::string>{address});

    const memo::MemoPackage* mine = store().package_for(address, false);
    const memo::MemoPackage* theirs = other_store.package_for(address, false);
    ASSERT_NE(theirs, nullptr);
    ASSERT_EQ(theirs->object_count(), mine->object_count());
    // The objects must arrive in the same order with the same id, points and color as in the
    // source store.
    for (std::size_t i = 0; i < mine->object_count(); ++i) {
        const auto* a = dynamic_cast<const memo::StrokeObject*>(mine->object_at(i));
        const auto* b = dynamic_cast<const memo::StrokeObject*>(theirs->object_at(i));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->id(), a->id());
        EXPECT_EQ(b->points, a->points);
        EXPECT_EQ(b->color, a->color);
    }
}

TEST_F(ExportGui, MailRunsTheMailProgramWithTheAttachmentAndReportsItsFailure) {
    const std::string address = server.base() + "/tall.html";
    pelko::BrowserTab& tab = open_page(address, kPageHeight);
    pelko::ExportCommands& commands = exports(tab);
    std::vector<std::vector<std::string>> runs;
    bool program_succeeds = true;
    // The replacement runner records each argument list and reports the exit result at once, so no
    // real mail program starts.
    commands.set_mail_runner([&](const std::vector<std::string>& argv, std::function<void(bool)> exited) {
        runs.push_back(argv);
        exited(program_succeeds);
    });
    auto mail = [&] {
        std::optional<bool> result;
        commands.mail_memo_file(tab, [&](bool ok) { result = ok; });
        EXPECT_TRUE(wait_until([&] { return result.has_value(); }));
        return result.value_or(false);
    };

    // No memos: nothing is written or run.
    EXPECT_FALSE(mail());
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(messages, std::vector<std::string>{pelko::kNoMemoMessage});

    add_stroke(address, 100);
    messages.clear();
    // The attachment is named after the page title, so the test waits for the title before
    // mailing.
    ASSERT_TRUE(wait_until([&] { return tab.view().title_utf8() == "tall"; }));
    EXPECT_TRUE(mail());
    const std::string attachment = dir.file("data/mail/tall.pmo");
    ASSERT_EQ(runs.size(), 1u);
    // The runner receives xdg-email with the attachment's full path. The attachment lies in a mail
    // folder under the data folder and ends in .pmo.
    EXPECT_EQ(runs[0], (std::vector<std::string>{"xdg-email", "--attach", attachment}));
    EXPECT_TRUE(messages.empty());
    EXPECT_GT(std::filesystem::file_size(attachment), 0u);

    program_succeeds = false;
    // The file is written as before, but the program's failed exit is reported as a failed mail
    // with its own message.
    EXPECT_FALSE(mail());
    EXPECT_EQ(messages, std::vector<std::string>{pelko::kMailFailedMessage});
}

TEST_F(ExportGui, PrintPreviewWritesAPdfOfTheOverlayPageInThePrivatePrintFolder) {
    const std::string address = server.base() + "/tall.html";
    pelko::BrowserTab& tab = open_page(address, kPageHeight);
    add_stroke(address, 100);
    pelko::ExportCommands& commands = exports(tab);
    std::vector<std::string> shown;
    // The viewer is replaced so the generated PDF's path is recorded instead of opened.
    commands.set_viewer([&](const std::string& pdf) { shown.push_back(pdf); });

    std::optional<bool> printed;
    commands.print_page(tab, true, layer::Box{0, 0, 320, 100}, [&](bool ok) { printed = ok; });
    // Printing is asynchronous, so the test waits on the completion callback with the load limit.
    ASSERT_TRUE(wait_until([&] { return printed.has_value(); }, kLoadLimit));
    EXPECT_TRUE(*printed) << (messages.empty() ? "" : messages.front());
    ASSERT_EQ(shown.size(), 1u);
    const std::string folder = commands.print_folder();
    // The print folder must lie under the TEMP folder given to the commands, with a name starting
    // "print-".
    EXPECT_EQ(folder.rfind(dir.file("data/TEMP/print-"), 0), 0u) << folder;
    EXPECT_EQ(shown[0], folder + "/preview.pdf");
    const std::string pdf = testing_support::read_file_bytes(shown[0]);
    EXPECT_GT(pdf.size(), 1000u);
    // A real PDF, checked by its header bytes and a size above a trivial file's.
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    const std::string overlay = testing_support::read_file_bytes(folder + "/overlay.html");
    EXPECT_NE(overlay.find("height: 200px"), std::string::npos);
    EXPECT_EQ(overlay.find("--**//"), std::string::npos);
}

TEST_F(ExportGui, TheBackupOfALocalSiteKeepsTheServersFolders) {
    const auto page = [](const std::string& body) {
        return LocalHttpServer::Response::of("text/html", body);
    };
    // The index links a stylesheet and an alternate stylesheet, loads a script, shows one local
    // image and one from another host, and embeds a frame with its own image.
    server.put(
        "/site/index.html",
        page("<!DOCTYPE html><html><head><link rel=\"StyleSheet\" href=\"css/s.css\">"
             "<link rel=\"alternate stylesheet\" href=\"css/alt.css\"><script src=\"js/a.js\"></script>"
             "</head><body><img src=\"img/p.gif\"><img src=\"http://127.0.0.2:1/x.gif\">"
             "<iframe src=\"frame.html\"></iframe></body></html>"));
    server.put("/site/frame.html", page("<!DOCTYPE html><html><body><img src=\"img/f.gif\"></body></html>"));
    server.put("/site/css/s.css", LocalHttpServer::Response::of("text/css", "body{color:#000}"));
    server.put("/site/css/alt.css", LocalHttpServer::Response::of("text/css", "body{color:#111}"));
    server.put("/site/js/a.js", LocalHttpServer::Response::of("text/javascript", "var a = 1;"));
    server.put("/site/img/p.gif", LocalHttpServer::Response::of("image/gif", "GIF89a-p"));
    server.put("/site/img/f.gif", LocalHttpServer::Response::of("image/gif", "GIF89a-f"));
    pelko::BrowserTab& tab = open_tab();
    ASSERT_TRUE(load(tab, server.base() + "/site/index.html"));

    pelko::PageBackup backup(
        {[&] { return &tab; }, []() -> Gtk::Window* { return nullptr; }, [] { return "direct"; }});
    backup.set_message_sink([this](const std::string& message) { messages.push_back(message); });
    const std::string folder = dir.file("backup");
    std::filesystem::create_directories(folder);
    std::optional<pelko::BackupRunner::Report> report;
    ASSERT_TRUE(backup.back_up_to(tab, folder, [&](pelko::BackupRunner::Report r) { report = r; }));
    // A second backup is refused while the first is still running, and its null callback is never
    // used.
    EXPECT_FALSE(backup.back_up_to(tab, folder, nullptr));  // one at a time
    ASSERT_TRUE(wait_until([&] { return report.has_value(); }, kLoadLimit));

    // Six files are written: index.html, frame.html, s.css, a.js, p.gif and f.gif. The image on
    // another host is the one skip, and the alternate stylesheet is not fetched at all.
    EXPECT_EQ(report->written, 6u);
    EXPECT_EQ(report->skipped, 1u);  // the picture of another host
    EXPECT_TRUE(messages.empty());
    const struct {
        const char* file;
        const char* content;
    } files[] = {
        {"site/css/s.css", "body{color:#000}"},
        {"site/js/a.js", "var a = 1;"},
        {"site/img/p.gif", "GIF89a-p"},
        {"site/img/f.gif", "GIF89a-f"},
    };
    // Each fetched resource keeps the folder path it had on the server, below a folder named after
    // the site's first path segment.
    for (const auto& f : files)
        EXPECT_EQ(testing_support::read_file_bytes(folder + "/" + f.file), f.content) << f.file;
    // Both saved pages still refer to their resources by the same relative paths, so the folder
    // works when opened as is.
    EXPECT_NE(testing_support::read_file_bytes(folder + "/site/index.html").find("css/s.css"),
              std::string::npos);
    EXPECT_NE(testing_support::read_file_bytes(folder + "/site/frame.html").find("img/f.gif"),
              std::string::npos);
    // An alternate stylesheet is not fetched, which is why it is absent from the six written
    // files.
    EXPECT_FALSE(std::filesystem::exists(folder + "/site/css/alt.css"));
    // Every request carried the engine's own agent.
    for (const auto& request : server.requests())
        EXPECT_NE(request.headers.find("User-Agent: Mozilla/"), std::string::npos) << request.path;
}

TEST_F(ExportGui, LinkCopyPutsTheSelectionsLinksOnTheClipboardOnePerLine) {
    server.put("/links.html",
               LocalHttpServer::Response::of(
                   "text/html",
                   "<!DOCTYPE html><html><body><p id=\"p\"><a href=\"a.html\">A</a> <img src=\"p.gif\"> "
                   "<a href=\"b.html?x=1&amp;y=2\">B</a></p><p id=\"q\">no links</p></body></html>"));
    pelko::BrowserTab& tab = open_tab();
    ASSERT_TRUE(load(tab, server.base() + "/links.html"));
    pelko::PageBackup backup(
        {[&] { return &tab; }, []() -> Gtk::Window* { return nullptr; }, [] { return ""; }});
    // Selects the element's children, waits for the script's completion callback, then copies and
    // waits for the copied text. Empty text means nothing was copied.
    auto select_and_copy = [&](const std::string& id) {
        bool selected = false;
        const std::string script =
            "window.getSelection().selectAllChildren(document.getElementById('" + id + "'));";
        webkit_web_view_evaluate_javascript(
            tab.view().native(), script.c_str(), -1, nullptr, nullptr, nullptr,
            [](GObject*, GAsyncResult*, gpointer done) { *static_cast<bool*>(done) = true; }, &selected);
        EXPECT_TRUE(wait_until([&] { return selected; }));
        std::optional<std::string> text;
        backup.copy_links_of(tab, [&](const std::string& copied) { text = copied; });
        EXPECT_TRUE(wait_until([&] { return text.has_value(); }));
        return text.value_or("");
    };

    const std::string base = server.base() + "/";
    // Relative links are resolved against the page's address, &amp; becomes &, the image is left
    // out, and each link ends with CRLF.
    const std::string expected = base + "a.html\r\n" + base + "b.html?x=1&y=2\r\n";
    EXPECT_EQ(select_and_copy("p"), expected);
    // The bytes as offered, line ends included (GTK's text reading would turn them into "\n").
    const Gtk::SelectionData offered = Gtk::Clipboard::get()->wait_for_contents("text/plain;charset=utf-8");
    // The clipboard's raw bytes are compared, so the CRLF line ends must be there as offered.
    EXPECT_EQ(offered.get_data_as_string(), expected);

    // The clipboard is given known text first, so the check can show that a selection with no
    // links leaves it alone.
    Gtk::Clipboard::get()->set_text("before");
    EXPECT_EQ(select_and_copy("q"), "");
    EXPECT_EQ(Gtk::Clipboard::get()->wait_for_text(), "before");
}

}  // namespace

// A page with a sticky green header 40 px tall, a fixed magenta box at the window's bottom
// right, and a black line every 100 px down the page (the seams between tiles would shift
// them), saved through the tiled path.
TEST_F(ExportGui, FixedAndStickyElementsAppearOnceAndTheTilesLineUp) {
    PageCapture::set_snapshot_limit(1000);
    std::string lines;
    // Lines every 100 px inside the relative div, which starts below the 40 px header, so a line
    // at div offset y lands on page row 40 + y.
    for (int y = 0; y < kPageHeight; y += 100)
        lines += "<div style=\"position:absolute;left:0;top:" + std::to_string(y) +
                 "px;width:600px;height:1px;background:#000\"></div>";
    // The content div is kPageHeight - 40 tall, so with the header the whole page is exactly
    // kPageHeight.
    server.put(
        "/sticky.html",
        LocalHttpServer::Response::of(
            "text/html",
            "<!DOCTYPE html><html><head><title>sticky</title></head><body style=\"margin:0;background:#fff\">"
            "<div style=\"position:sticky;top:0;height:40px;background:#0a0;z-index:1\"></div>"
            "<div style=\"position:fixed;right:0;bottom:0;width:50px;height:30px;background:#f0f\"></div>"
            "<div style=\"position:relative;height:" +
                std::to_string(kPageHeight - 40) + "px\">" + lines + "</div></body></html>"));
    const std::string address = server.base() + "/sticky.html";
    pelko::BrowserTab& tab = open_page(address, kPageHeight);
    const std::string path = dir.file("sticky.png");
    ASSERT_EQ(capture(tab, {path, std::nullopt}), PageCapture::Outcome::Written);
    tarn::RasterImage picture;
    ASSERT_TRUE(read_png(path, picture));
    ASSERT_EQ(picture.height(), kPageHeight);

    const Rgb green{0, 170, 0}, magenta{255, 0, 255}, black{0, 0, 0};
    int header_rows = 0, first_header_row = -1, box_rows = 0;
    for (int y = 0; y < picture.height(); ++y) {
        // Green rows are counted down column 300, and the first one is remembered. A header
        // repeated in every tile would give more than 40 rows or start somewhere else.
        if (rgb_at(picture, 300, y) == green && ++header_rows == 1) first_header_row = y;
        // Column width - 10 lies inside the 50 px wide fixed box. Thirty magenta rows mean it was
        // drawn once, at its own height.
        if (rgb_at(picture, picture.width() - 10, y) == magenta) ++box_rows;
    }
    EXPECT_EQ(header_rows, 40);
    EXPECT_EQ(first_header_row, 0);
    EXPECT_EQ(box_rows, 30);  // once, on the first screen
    // The page's lines start below the header; every one where it belongs, none doubled.
    for (int y = 41; y < picture.height(); ++y) {
        // Row 40 holds the first line and is outside this loop. Rows 140, 240 and so on up to 2940
        // must be black and every other row white, so a seam that shifts or repeats a tile fails
        // here.
        const bool line = (y - 40) % 100 == 0;
        ASSERT_EQ(rgb_at(picture, 300, y), line ? black : kWhite) << "row " << y;
    }
    // The page shows its header and box again afterwards: one snapshot of it has both.
    PageCapture::set_snapshot_limit(PageCapture::kDefaultSnapshotLimit);
    ASSERT_EQ(capture(tab, {path, std::nullopt}), PageCapture::Outcome::Written);
    ASSERT_TRUE(read_png(path, picture));
    EXPECT_EQ(rgb_at(picture, 300, 20), green);
    // The box is 30 px tall at the bottom, so 15 rows up from the last row falls inside it.
    EXPECT_EQ(rgb_at(picture, picture.width() - 10, picture.height() - 15), magenta);
}

// Saving through the command: a modal window counts the tiles up to their total while a
// still picture covers the view, and the page is where the user left it afterwards.
TEST_F(ExportGui, SavingShowsProgressUnderACoverAndLeavesThePageWhereItWas) {
    PageCapture::set_snapshot_limit(1000);
    const std::string address = server.base() + "/tall.html";
    pelko::BrowserTab& tab = open_page(address, kPageHeight);
    // The page is scrolled away from the top so the test can tell whether the capture puts the
    // view back where the user left it.
    scroll_page_to(tab, 500);
    const std::string path = dir.file("saved.png");
    std::optional<bool> saved;
    exports(tab).save_page_image_to(tab, path, [&](bool ok) { saved = ok; });
    std::vector<std::string> texts;
    bool uncovered_while_working = false;
    bool modal = false;
    ASSERT_TRUE(wait_until(
        [&] {
            if (Gtk::Dialog* dialog = progress_window()) {
                modal = modal || dialog->get_modal();
                // The text reads "done / total". When done is neither 0 nor equal to total, the
                // capture is between its first and last tile, and the tab must be covered then.
                const std::string text = progress_text(*dialog);
                // Each distinct progress text is recorded once, in the order it appears.
                if (!text.empty() && (texts.empty() || texts.back() != text)) texts.push_back(text);
                // Between the first and the last tile the user sees the still picture.
                if (!text.empty() && text[0] != '0' &&
                    text.substr(0, text.find(' ')) != text.substr(text.rfind(' ') + 1))
                    uncovered_while_working = uncovered_while_working || !covered(tab);
            }
            return saved.has_value();
        },
        kLoadLimit));
    EXPECT_TRUE(*saved);
    EXPECT_TRUE(modal);
    ASSERT_GE(texts.size(), 2u);
    // The total is the number after the last blank in the final text. The final text must read it
    // on both sides, as in "3 / 3".
    const std::string total = texts.back().substr(texts.back().rfind(' ') + 1);
    EXPECT_EQ(texts.back(), total + " / " + total);
    EXPECT_GT(std::stoi(total), 1);
    EXPECT_FALSE(uncovered_while_working);
    EXPECT_FALSE(covered(tab));
    EXPECT_EQ(progress_window(), nullptr);
    // After the tiles scrolled the page, it must be back at the 500 px offset set before the save.
    EXPECT_EQ(tab.tab_layer().documents().top_document()->scroll_offset.y, 500);
    EXPECT_TRUE(messages.empty());
}

// Cancel in the progress window: no picture and no temporary file, the page back where it
// was, uncovered, and nothing said.
TEST_F(ExportGui, CancelLeavesNoFileAndRestoresThePage) {
    PageCapture::set_snapshot_limit(1000);
    const std::string address = server.base() + "/tall.html";
    pelko::BrowserTab& tab = open_page(address, kPageHeight);
    // A nonzero offset shows that cancelling puts the page back rather than leaving it wherever
    // the last tile had it.
    scroll_page_to(tab, 300);
    const std::string folder = dir.file("cancelled");
    std::filesystem::create_directories(folder);
    std::optional<bool> saved;
    exports(tab).save_page_image_to(tab, folder + "/page.png", [&](bool ok) { saved = ok; });
    Gtk::Dialog* dialog = nullptr;
    ASSERT_TRUE(wait_until([&] {
        dialog = progress_window();
        // The cancel is sent only after the first tile is done, so it hits a capture that is under
        // way.
        return dialog != nullptr && !progress_text(*dialog).empty() && progress_text(*dialog)[0] != '0';
    }));
    dialog->response(Gtk::RESPONSE_CANCEL);
    ASSERT_TRUE(wait_until([&] { return saved.has_value(); }, kLoadLimit));
    EXPECT_FALSE(*saved);
    // The folder must be empty: the cancel left neither a picture nor a temporary file.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_FALSE(covered(tab));
    EXPECT_EQ(progress_window(), nullptr);
    EXPECT_TRUE(
        wait_until([&] { return tab.tab_layer().documents().top_document()->scroll_offset.y == 300; }));
    EXPECT_TRUE(messages.empty());
}
