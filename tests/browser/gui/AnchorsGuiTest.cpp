// Memos on real-shaped pages in the real engine: an object drawn over words is anchored by
// the page's hit test and, after the window narrows, the text size grows or a paragraph is
// inserted above, it is shown on the same words (within 2 pixels of its character's new
// box) while its stored geometry stays as drawn; the page is never width-locked for it.
// The real documentation pages of the system, when installed, give the orphan rate.
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "layer/edit/MemoEdits.h"
#include "layer/edit/PageLayer.h"
#include "memo/PrimitiveObject.h"

using namespace std::chrono_literals;
using gui_testing::kLoadLimit;
using gui_testing::MainWindowGui;
using pelko::BrowserTab;

namespace {

constexpr auto kPlaceLimit = 20s;

// Numbers of a JSON array of numbers ("[1,2.5,3]").
std::vector<double> numbers(const std::string& json) {
    std::vector<double> out;
    std::string token;
    for (char c : json + ",") {
        if (c == '[' || c == ']' || c == ' ') continue;
        if (c == ',') {
            if (!token.empty()) out.push_back(std::stod(token));
            token.clear();
        } else {
            token += c;
        }
    }
    return out;
}

// The script's helpers, in the page's main world: `__keep(node, offset)` keeps a character of
// a text node and answers its number; `__box(n)` answers that character's first box in page
// pixels ([x, y] or null). A frame's page answers the same through messages.
const char kHelpers[] = R"JS(
window.__kept = window.__kept || [];
window.__keep = (node, offset) => { __kept.push([node, offset]); return __kept.length - 1; };
window.__box = (n) => {
  const [node, offset] = __kept[n];
  if (!node.isConnected) return null;
  const r = document.createRange();
  r.setStart(node, offset);
  r.setEnd(node, offset + 1);
  for (const b of r.getClientRects())
    if (b.width > 0 && b.height > 0) return [b.left + scrollX, b.top + scrollY];
  return null;
};
window.__insertAbove = () => {
  const p = document.createElement('p');
  p.textContent = 'A paragraph added at the top of the page, long enough to take a line or two of ' +
      'its own at every width, so that everything below it moves down.';
  document.body.insertBefore(p, document.body.firstChild);
};
addEventListener('message', (e) => {
  if (e.data === 'insert') __insertAbove();
  if (e.data === 'box') parent.postMessage({box: __box(0)}, '*');
  if (e.data && e.data.box !== undefined) window.__frameBox = e.data.box;
});
)JS";

// Sentences of words from a fixed random sequence: every sentence differs.
std::string sentences(int count, std::uint32_t seed) {
    static const char* const kWords[] = {"river",   "mill",    "bridge", "stone",  "harbour", "lantern",
                                         "orchard", "winter",  "copper", "meadow", "thread",  "market",
                                         "violin",  "candle",  "ferry",  "garden", "salt",    "signal",
                                         "basket",  "morning", "silver"};
    std::mt19937 random(seed);
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "The";
        for (int w = 0; w < 9 + static_cast<int>(random() % 8); ++w)
            text += std::string(" ") + kWords[random() % std::size(kWords)];
        text += ". ";
    }
    return text;
}

std::string paragraphs(int count, std::uint32_t seed, int target_paragraph) {
    std::string html;
    for (int i = 0; i < count; ++i) {
        const std::string text = sentences(4, seed + static_cast<std::uint32_t>(i));
        if (i == target_paragraph)
            html += "<p>" + text.substr(0, 40) + "<span id=\"target\">" + text.substr(40, 30) + "</span>" +
                    text.substr(70) + "</p>";
        else
            html += "<p>" + text + "</p>";
    }
    return html;
}

class AnchorsGui : public MainWindowGui {
protected:
    // Words of the page to draw on: a character the page keeps (`__keep`), in the top
    // document or in its frame (whose page keeps its `#target`'s first character as 0 and
    // answers its box by message).
    struct Words {
        BrowserTab* tab = nullptr;
        bool framed = false;
        int kept = 0;

        // The character's box now, [x, y] in its document's page pixels; empty when none.
        std::vector<double> box() const {
            if (!framed) return numbers(evaluate(tab, "__box(" + std::to_string(kept) + ")"));
            evaluate(tab, "window.__frameBox = undefined; frames[0].postMessage('box', '*'); 0");
            std::vector<double> found;
            wait_until([&] { return (found = numbers(evaluate(tab, "window.__frameBox"))).size() == 2; }, 5s);
            return found;
        }
    };

    struct Placed {
        layer::ObjectRef ref;
        memo::Rect stored;
        memo::Point offset;  // the object's corner minus the character's box
    };

    // Draws a box on the words, its corner 2 right of and 3 below their first character's
    // corner, as the user's drawing would, and waits for its anchor.
    std::optional<Placed> draw_on(const Words& words, const std::string& url) {
        const std::vector<double> box = words.box();
        if (box.size() != 2) return std::nullopt;
        const memo::Point corner{static_cast<std::int32_t>(std::lround(box[0])) + 2,
                                 static_cast<std::int32_t>(std::lround(box[1])) + 3};
        auto shape = std::make_unique<memo::PrimitiveObject>();
        shape->set_rect({corner.x, corner.y, corner.x + 80, corner.y + 20});
        shape->line_color = 0x00C800;
        layer::PageLayer& page = words.tab->layer();
        memo::MemoPackage* package = page.store().package_for(url, true);
        if (package == nullptr) return std::nullopt;
        const layer::ObjectRef ref = page.edits().AddObjectWithUndo(*package, std::move(shape));
        if (!wait_until([&] { return page.find_object(ref) && page.find_object(ref)->has_anchor(); },
                        kPlaceLimit))
            return std::nullopt;
        return Placed{ref, page.find_object(ref)->GetBounds(), {2, 3}};
    }

    // Waits until the object is shown on its words again; answers how far it is off.
    double wait_on_words(const Words& words, const Placed& placed) {
        double off = 1e9;
        wait_until(
            [&] {
                const std::vector<double> box = words.box();
                const std::optional<memo::Rect> shown = words.tab->layer().shown_bounds(placed.ref);
                if (box.size() != 2 || !shown) return false;
                off = std::max(std::fabs(shown->left - placed.offset.x - box[0]),
                               std::fabs(shown->top - placed.offset.y - box[1]));
                return off <= 2.0 && words.tab->layer().anchors().settled();
            },
            kPlaceLimit);
        return off;
    }

    void set_width(int width) {
        app_->main_window()->resize(width, 800);
        wait_until([&] { return app_->main_window()->get_width() == width; }, 10s);
    }
};

struct PageCase {
    const char* name;
    std::string html;
    std::string frame_html;  // the frame's page, when the words are in a frame
};

TEST_F(AnchorsGui, ObjectsStayOnTheirWordsWhenThePageReflowsOnRealShapedPages) {
    const std::string japanese_text =
        "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所でニャー"
        "ニャー"
        "泣いていた事だけは記憶している。吾輩はここで始めて人間というものを見た。";
    std::string japanese;
    for (int i = 0; i < 12; ++i)
        japanese +=
            i == 6 ? "<p>" + japanese_text.substr(0, 48) +
                         "<span "
                         "id=\"target\">"
                         "しかもあとで聞くとそれは書生という人間中で一番獰悪な種族であったそうだ。</span>" +
                         japanese_text.substr(48) + "</p>"
                   : "<p>" + japanese_text + "</p>";
    std::string table = "<table border=\"1\">";
    for (int row = 0; row < 30; ++row) {
        table += "<tr><td>" + std::to_string(row) + "</td>";
        for (int col = 0; col < 3; ++col) {
            const std::string text = sentences(1, static_cast<std::uint32_t>(row * 3 + col));
            table += row == 12 && col == 1 ? "<td><span id=\"target\">" + text + "</span></td>"
                                           : "<td>" + text + "</td>";
        }
        table += "</tr>";
    }
    table += "</table>";
    const PageCase cases[] = {
        {"a long article", "<h1>An article</h1>" + paragraphs(40, 1, 5), ""},
        {"a page with a sidebar that collapses",
         "<style>.wrap{display:flex}.side{flex:0 0 300px}@media "
         "(max-width:800px){.side{display:none}}</style>"
         "<div class=\"wrap\"><div class=\"side\">" +
             paragraphs(6, 50, -1) + "</div><div class=\"main\">" + paragraphs(20, 2, 3) + "</div></div>",
         ""},
        {"a table", "<h1>A table</h1>" + table, ""},
        {"a Japanese page", "<h1>日本語のページ</h1>" + japanese, ""},
        {"a page in a frame",
         "<h1>A frame</h1><iframe src=\"frame.html\" style=\"width:95%;height:600px\"></iframe>",
         paragraphs(20, 3, 2)},
    };
    start();
    int anchored = 0, lost = 0;
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        set_width(1100);
        write_page("page.html", "<title>Page</title><script>" + std::string(kHelpers) + "</script>", c.html);
        if (!c.frame_html.empty())
            write_page("frame.html", "<title>Frame</title>",
                       c.frame_html + "<script>" + kHelpers +
                           "__keep(document.getElementById('target').firstChild, 0);</script>");
        BrowserTab* tab = open("page.html");
        ASSERT_NE(tab, nullptr);
        // The words drawn on; in a frame, the frame's page keeps them and answers by message.
        const bool framed = !c.frame_html.empty();
        const std::string url = address_of(framed ? "frame.html" : "page.html");
        ASSERT_TRUE(wait_until([&] { return tab->layer().FindDocumentByUrl(url) != nullptr; }, kLoadLimit));
        Words words{tab, framed, 0};
        if (!framed) {
            const std::vector<double> kept =
                numbers(evaluate(tab,
                                 "document.getElementById('target').scrollIntoView({block: 'center'}); "
                                 "[__keep(document.getElementById('target').firstChild, 0)]"));
            ASSERT_EQ(kept.size(), 1u);
            words.kept = static_cast<int>(kept[0]);
        }
        const std::optional<Placed> placed = draw_on(words, url);
        ASSERT_TRUE(placed) << "no anchor recorded";
        const memo::MemoObject* object = tab->layer().find_object(placed->ref);
        ASSERT_TRUE(object->anchor() && object->anchor()->start.quote);
        ++anchored;

        const struct {
            const char* name;
            std::function<void()> change;
        } changes[] = {
            {"a narrower window", [&] { set_width(640); }},
            {"the largest text size", [&] { run("text-size", Glib::Variant<gint32>::create(4)); }},
            {"a paragraph inserted above",
             [&] {
                 evaluate(tab, framed ? "frames[0].postMessage('insert', '*'); 0" : "__insertAbove(); 0");
             }},
        };
        for (const auto& change : changes) {
            SCOPED_TRACE(change.name);
            change.change();
            const double off = wait_on_words(words, *placed);
            EXPECT_LE(off, 2.0);
            if (!tab->layer().lost_objects().empty()) ++lost;
            EXPECT_EQ(tab->layer().find_object(placed->ref)->GetBounds(), placed->stored);
            EXPECT_NE(tab->layer().width_lock().state, layer::PageLayer::WidthLock::Locked);
        }
        run("text-size", Glib::Variant<gint32>::create(2));
        tab->layer().edits().DeleteObjectWithUndo(placed->ref);
        app_->CloseTab(*tab);
    }
    RecordProperty("anchored", anchored);
    RecordProperty("lost", lost);
}

// Picks up to `count` words of the text shown now (a word's first letter, in text nodes of
// at least 20 characters) and keeps them; answers their numbers.
const char kPickWords[] = R"JS(
(() => {
  const found = [];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node && found.length < COUNT; node = walker.nextNode()) {
    const data = node.data;
    if (data.trim().length < 20) continue;
    for (let i = Math.floor(data.length / 3); i < data.length; i++) {
      if (!/\s/.test(data[i - 1]) || !/\w/.test(data[i])) continue;
      const r = document.createRange();
      r.setStart(node, i);
      r.setEnd(node, i + 1);
      const b = r.getBoundingClientRect();
      if (b.width > 0 && b.top >= 40 && b.bottom <= innerHeight - 40 && b.left >= 0 && b.right <= innerWidth)
        found.push(__keep(node, i));
      break;
    }
  }
  return found;
})()
)JS";

// The system's own documentation, when installed (debian-reference-en, python3.11-doc): memos
// drawn on words of the first screens at 1100 pixels, then the window narrowed to 700 (the
// width a new user tried), the text size set to the largest and a paragraph inserted above.
// Every memo is to be on its words within 2 pixels; the test reports how many were lost.
TEST_F(AnchorsGui, MemosOnInstalledDocumentationStayOnTheirWords) {
    const std::vector<std::string> pages = {
        "/usr/share/doc/debian-reference-en/docs/ch01.en.html",
        "/usr/share/doc/python3.11/html/tutorial/introduction.html",
        "/usr/share/doc/python3.11/html/library/stdtypes.html",
    };
    std::vector<std::string> present;
    for (const std::string& page : pages)
        if (std::filesystem::exists(page)) present.push_back(page);
    if (present.empty()) GTEST_SKIP() << "no documentation installed";
    start();
    int drawn = 0, lost = 0, off_words = 0;
    for (const std::string& page : present) {
        SCOPED_TRACE(page);
        set_width(1100);
        const std::string url = "file://" + page;
        app_->OpenInNewTab(url);
        BrowserTab* tab = active();
        ASSERT_TRUE(
            wait_until([&] { return shows(tab, url) && tab->layer().FindDocumentByUrl(url); }, kLoadLimit));
        evaluate(tab, kHelpers + std::string("0"));
        std::vector<std::pair<Words, Placed>> memos;
        for (int screen = 0; screen < 3; ++screen) {
            evaluate(tab, "scrollTo(0, " + std::to_string(screen * 600) + "); 0");
            std::string pick = kPickWords;
            pick.replace(pick.find("COUNT"), 5, "8");
            for (double kept : numbers(evaluate(tab, pick))) {
                const Words words{tab, false, static_cast<int>(kept)};
                if (std::optional<Placed> placed = draw_on(words, url)) memos.emplace_back(words, *placed);
            }
        }
        ASSERT_GE(memos.size(), 10u);
        drawn += static_cast<int>(memos.size());
        const struct {
            const char* name;
            std::function<void()> change;
        } changes[] = {
            {"700 pixels wide", [&] { set_width(700); }},
            {"the largest text size", [&] { run("text-size", Glib::Variant<gint32>::create(4)); }},
            {"a paragraph inserted above", [&] { evaluate(tab, "__insertAbove(); 0"); }},
        };
        for (const auto& change : changes) {
            SCOPED_TRACE(change.name);
            change.change();
            int off = 0;
            for (const auto& [words, placed] : memos)
                if (wait_on_words(words, placed) > 2.0) ++off;
            EXPECT_EQ(off, 0);
            off_words += off;
            lost += static_cast<int>(tab->layer().lost_objects().size());
            EXPECT_NE(tab->layer().width_lock().state, layer::PageLayer::WidthLock::Locked);
        }
        run("text-size", Glib::Variant<gint32>::create(2));
        for (const auto& [words, placed] : memos) tab->layer().edits().DeleteObjectWithUndo(placed.ref);
        app_->CloseTab(*tab);
    }
    RecordProperty("drawn", drawn);
    RecordProperty("lost", lost);
    RecordProperty("off_their_words", off_words);
    std::printf("documentation: %d memos, %d lost, %d off their words over three changes\n", drawn, lost,
                off_words);
}

}  // namespace
