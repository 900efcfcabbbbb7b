/*
 * Shows memo pages as a tree of dates, pages and matching lines, fed either from the host's local
 * page list or from an asynchronous search. Clicks and the context menu become open and delete
 * requests back to MemoBarHost. fill rebuilds store_ and memos_ together: each row's memo column
 * holds an index into memos_ or -1, and open_selected turns it back into an object id.
 * shown_search_ is bumped by each search and by show_local, so a search result lands only if
 * nothing newer replaced it. click_mode_ and click_timer_ tell single from double clicks.
 */
#include "browser/ui/bars/MemoBar.h"

#include <algorithm>

#include "foundation/image/CairoInterop.h"
#include "foundation/util/ShiftJis.h"

namespace pelko {

namespace {

// The side, in pixels, of every row picture.
constexpr int kPicture = 32;

Glib::RefPtr<Gdk::Pixbuf> white_picture() {
    auto pixbuf = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, kPicture, kPicture);
    pixbuf->fill(0xFFFFFFFF);
    return pixbuf;
}

// The date nodes' picture: a small calendar leaf.
Glib::RefPtr<Gdk::Pixbuf> date_picture() {
    // Drawn as a white rectangle outlined in grey, with a red band across its top.
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, kPicture, kPicture);
    auto cr = Cairo::Context::create(surface);
    cr->set_source_rgb(1, 1, 1);
    cr->rectangle(5, 6, 22, 21);
    cr->fill_preserve();
    cr->set_source_rgb(0.3, 0.3, 0.3);
    cr->set_line_width(1);
    cr->stroke();
    cr->set_source_rgb(0.8, 0.2, 0.2);
    cr->rectangle(5, 6, 22, 6);
    cr->fill();
    surface->flush();
    return Gdk::Pixbuf::create(surface, 0, 0, kPicture, kPicture);
}

// A page's thumbnail scaled into 32 x 32; white when it has none that decodes.
Glib::RefPtr<Gdk::Pixbuf> page_picture(const memo::Picture& thumbnail) {
    std::uint64_t budget = 256 * 256;
    const tarn::RasterImage* image = thumbnail.empty() ? nullptr : thumbnail.decoded(budget);
    // No image, or one with a zero side, gets the white picture; this also keeps the scale factors
    // below from dividing by zero.
    if (image == nullptr || image->width() <= 0 || image->height() <= 0) return white_picture();
    // The surface has no alpha and is painted white first, so transparent parts of a thumbnail
    // show white.
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, kPicture, kPicture);
    auto cr = Cairo::Context::create(surface);
    cr->set_source_rgb(1, 1, 1);
    cr->paint();
    if (tarn::CairoSurfacePtr source = tarn::to_cairo_surface(*image)) {
        // Each axis is scaled on its own, so the aspect ratio is not kept: a 64 x 32 image scales
        // by 0.5 and 1.0 to fill 32 x 32.
        cr->scale(static_cast<double>(kPicture) / image->width(), static_cast<double>(kPicture) / image->height());
        cairo_set_source_surface(cr->cobj(), source.get(), 0, 0);
        cr->paint();
    }
    surface->flush();
    return Gdk::Pixbuf::create(surface, 0, 0, kPicture, kPicture);
}

// A matching line as markup: the part that matched marked.
Glib::ustring line_markup(const memo::MemoMatch& match) {
    const std::string& text = match.text;
    // Out-of-range marks are clamped. With text "abcdef", marks 4..10 give begin 4 and end 6,
    // marking "ef"; a mark_begin of 9 gives begin 6 and end 6, marking nothing.
    const std::size_t begin = std::min(match.mark_begin, text.size());
    const std::size_t end = std::clamp(match.mark_end, begin, text.size());
    Glib::ustring markup = match.author ? "作者: " : "";
    // Each piece is escaped on its own, so only the span added here acts as markup.
    markup += Glib::Markup::escape_text(text.substr(0, begin));
    if (end > begin)
        markup += "<span background=\"#FFE866\" weight=\"bold\">" +
                  Glib::Markup::escape_text(text.substr(begin, end - begin)) + "</span>";
    markup += Glib::Markup::escape_text(text.substr(end));
    return markup;
}

// Half the double-click time: a single click waits that long for a second one.
int single_click_delay_ms() {
    // 400 is used when there are no default settings; a setting of 0 or less gives 200. The usual
    // 400 ms gives 200 ms.
    int time = 400;
    if (auto settings = Gtk::Settings::get_default()) time = settings->property_gtk_double_click_time().get_value();
    return time > 0 ? time / 2 : 200;
}

}  // namespace

MemoBar::MemoBar(MemoBarHost& host)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 2),
      host_(host),
      store_(Gtk::TreeStore::create(columns_)),
      header_(Gtk::ORIENTATION_HORIZONTAL, 4),
      title_("メモ"),
      search_("検索"),
      local_("ローカル"),
      move_item_("移動"),
      open_item_("開く"),
      delete_item_("削除"),
      date_picture_(date_picture()) {
    // The title on its own line and the buttons sharing the next: together they were wider
    // than the narrow panel, which then cut the title off.
    title_.set_xalign(0);
    title_.set_margin_start(4);
    pack_start(title_, Gtk::PACK_SHRINK);
    header_.set_homogeneous(true);
    header_.pack_start(search_, Gtk::PACK_EXPAND_WIDGET);
    header_.pack_start(local_, Gtk::PACK_EXPAND_WIDGET);
    pack_start(header_, Gtk::PACK_SHRINK);
    note_.set_xalign(0);
    note_.set_line_wrap(true);
    // Excluded from show_all_children so an empty note stays hidden; set_note alone controls it.
    note_.set_no_show_all(true);
    pack_start(note_, Gtk::PACK_SHRINK);
    tree_.set_model(store_);
    tree_.set_headers_visible(false);
    // One column: the picture, where a row has one (a line of a memo text search has none, and
    // its text takes the room: the panel is narrow), then the text. Long lines end in "…".
    auto* picture = Gtk::make_managed<Gtk::CellRendererPixbuf>();
    auto* text = Gtk::make_managed<Gtk::CellRendererText>();
    text->property_ellipsize() = Pango::ELLIPSIZE_END;
    auto* column = Gtk::make_managed<Gtk::TreeViewColumn>("");
    column->pack_start(*picture, false);
    column->add_attribute(picture->property_pixbuf(), columns_.picture);
    column->add_attribute(picture->property_visible(), columns_.has_picture);
    column->pack_start(*text, true);
    column->add_attribute(text->property_markup(), columns_.markup);
    column->set_expand(true);
    tree_.append_column(*column);
    // The whole line, for one cut short.
    tree_.set_tooltip_column(columns_.markup.index());
    scroller_.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    scroller_.add(tree_);
    pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);
    lost_title_.set_text("位置を見失ったメモ");
    lost_title_.set_xalign(0);
    // Like the note, the lost list is shown only by show_lost when it has lines.
    lost_title_.set_no_show_all(true);
    lost_list_.set_selection_mode(Gtk::SELECTION_NONE);
    lost_list_.set_no_show_all(true);
    pack_start(lost_title_, Gtk::PACK_SHRINK);
    pack_start(lost_list_, Gtk::PACK_SHRINK);

    menu_.append(move_item_);
    menu_.append(open_item_);
    menu_.append(*Gtk::make_managed<Gtk::SeparatorMenuItem>());
    menu_.append(delete_item_);
    menu_.show_all();
    // Move opens the page in the current tab; open uses a new tab.
    move_item_.signal_activate().connect([this] { open_selected(false); });
    open_item_.signal_activate().connect([this] { open_selected(true); });
    delete_item_.signal_activate().connect([this] { delete_selected(); });

    search_.signal_clicked().connect([this] {
        // Tags this search; show_local and later searches bump the counter and so void it.
        const unsigned search = ++shown_search_;
        host_.memo_bar_search([this, search](share::MemoBarSearch outcome) {
            // A later search, or the local view, took the tree meanwhile.
            if (search == shown_search_) show_search(outcome);
        });
    });
    local_.signal_clicked().connect([this] { show_local(); });
    // Runs before the tree's default handler; on_press returns false for presses it does not
    // consume, so selection still works.
    tree_.signal_button_press_event().connect(sigc::mem_fun(*this, &MemoBar::on_press), false);
    show_all_children();
}

void MemoBar::on_map() {
    // Each time the bar is mapped it reloads the local view, dropping any search result shown.
    Gtk::Box::on_map();
    show_local();
}

void MemoBar::show_local() {
    // Bumping the counter voids any search still pending.
    ++shown_search_;
    set_note({});
    fill(host_.memo_bar_local_pages(), true);
}

void MemoBar::show_lost(const std::vector<std::string>& lines) {
    // An unchanged list skips rebuilding the labels.
    if (lines == lost_lines_) return;
    lost_lines_ = lines;
    for (Gtk::Widget* row : lost_list_.get_children()) lost_list_.remove(*row);
    for (const std::string& line : lines) {
        auto* label = Gtk::make_managed<Gtk::Label>(line);
        label->set_xalign(0);
        label->set_ellipsize(Pango::ELLIPSIZE_END);
        label->show();
        lost_list_.append(*label);
    }
    lost_title_.set_visible(!lines.empty());
    lost_list_.set_visible(!lines.empty());
    lost_list_.show_all_children();
}

void MemoBar::show_pages(const std::vector<share::MemoBarPage>& pages) { fill(pages, false); }

void MemoBar::show_search(const share::MemoBarSearch& search) {
    set_note(search.note);
    // Memo text results carry the thumbnails of the copies their lines came from.
    if (search.pages) fill(*search.pages, search.ranked, search.ranked);
}

void MemoBar::set_note(const std::string& text) {
    note_.set_text(text);
    note_.set_visible(!text.empty());
}

int MemoBar::add_memo(const memo::ObjectId& id) {
    memos_.push_back(id);
    // Returns the new id's index, which goes into the row's memo column.
    return static_cast<int>(memos_.size() - 1);
}

void MemoBar::fill(const std::vector<share::MemoBarPage>& pages, bool thumbnails, bool ranked) {
    // Cleared together, so every memo index in the tree points into the current memos_.
    store_->clear();
    memos_.clear();
    // One white picture is shared by every page row when thumbnails are off.
    const Glib::RefPtr<Gdk::Pixbuf> white = white_picture();
    for (const share::MemoBarDate& date : share::memo_bar::build_tree(pages, ranked)) {
        Gtk::TreeRow date_row = *store_->append();
        date_row[columns_.picture] = date_picture_;
        date_row[columns_.has_picture] = true;
        date_row[columns_.text] = date.text;
        date_row[columns_.markup] = Glib::Markup::escape_text(date.text);
        date_row[columns_.is_page] = false;
        // Dates open nothing: -1 is the no-memo value that open_selected checks.
        date_row[columns_.memo] = -1;
        for (const share::MemoBarPage& page : date.pages) {
            Gtk::TreeRow row = *store_->append(date_row.children());
            // A page without a title shows its address instead.
            const Glib::ustring shown = page.title.empty() ? tarn::to_utf8(page.address) : page.title;
            row[columns_.picture] = thumbnails ? page_picture(page.thumbnail) : white;
            row[columns_.has_picture] = true;
            row[columns_.text] = shown;
            row[columns_.markup] = Glib::Markup::escape_text(shown);
            row[columns_.address] = page.address;
            row[columns_.is_page] = true;
            // The page opens at the memo of its first line.
            row[columns_.memo] = page.matches.empty() ? -1 : add_memo(page.matches.front().object);
            for (const memo::MemoMatch& match : page.matches) {
                Gtk::TreeRow line = *store_->append(row.children());
                // Line rows leave the text column empty; their shown text is the markup alone.
                line[columns_.has_picture] = false;
                line[columns_.markup] = line_markup(match);
                line[columns_.address] = page.address;
                line[columns_.is_page] = false;
                line[columns_.memo] = add_memo(match.object);
            }
        }
    }
    // Every date and page is shown opened out.
    tree_.expand_all();
}

// Lists each date's text with the addresses of its pages, in tree order.
std::vector<std::pair<std::string, std::vector<std::string>>> MemoBar::nodes() const {
    std::vector<std::pair<std::string, std::vector<std::string>>> list;
    for (const Gtk::TreeRow& date : store_->children()) {
        list.emplace_back(Glib::ustring(date[columns_.text]).raw(), std::vector<std::string>{});
        for (const Gtk::TreeRow& page : date.children()) list.back().second.push_back(page[columns_.address]);
    }
    return list;
}

// Gathers the line markup under every page with this address; if the address appears under several
// dates, their lines follow one another.
std::vector<std::string> MemoBar::lines(const std::string& address) const {
    std::vector<std::string> list;
    for (const Gtk::TreeRow& date : store_->children())
        for (const Gtk::TreeRow& page : date.children())
            if (std::string(page[columns_.address]) == address)
                for (const Gtk::TreeRow& line : page.children())
                    list.push_back(Glib::ustring(line[columns_.markup]).raw());
    return list;
}

std::optional<Gtk::TreeModel::Path> MemoBar::line_path(const std::string& address, std::size_t line) const {
    for (const Gtk::TreeRow& date : store_->children())
        for (const Gtk::TreeRow& page : date.children())
            if (std::string(page[columns_.address]) == address && line < page.children().size())
                return store_->get_path(page.children()[line]);
    return std::nullopt;
}

std::optional<Gtk::TreeIter> MemoBar::selected() const {
    // get_selection is not const, hence the cast; the tree is only read.
    Gtk::TreeIter iter = const_cast<Gtk::TreeView&>(tree_).get_selection()->get_selected();
    if (!iter) return std::nullopt;
    return iter;
}

bool MemoBar::on_press(GdkEventButton* event) {
    Gtk::TreeModel::Path path;
    Gtk::TreeViewColumn* column = nullptr;
    int cell_x = 0, cell_y = 0;
    // on_node is false for a press on empty space below the rows.
    const bool on_node =
        tree_.get_path_at_pos(static_cast<int>(event->x), static_cast<int>(event->y), path, column, cell_x, cell_y);
    // GTK sends a double click's second press before the double-press event, and that press
    // rearmed the timer. Clearing click_mode_ and the timer here means the page opens only once,
    // in a new tab.
    if (event->type == GDK_2BUTTON_PRESS && event->button == 1) {
        click_mode_ = 0;
        click_timer_.disconnect();
        open_selected(true);
        return true;
    }
    // Triple presses and other event types pass on to the tree.
    if (event->type != GDK_BUTTON_PRESS) return false;
    // The clicked row is selected first, because the menu items act on the selection.
    if (on_node) tree_.get_selection()->select(path);
    if (event->button == 3) {
        click_mode_ = 0;
        // A page, or a line of one: it opens. Only dates and pages are deleted.
        bool opens = false, deletes = false;
        if (on_node) {
            const Gtk::TreeRow row = *store_->get_iter(path);
            // Dates are the rows with an empty address.
            const bool date = std::string(row[columns_.address]).empty();
            opens = !date;
            deletes = date || row[columns_.is_page];
        }
        move_item_.set_sensitive(opens);
        open_item_.set_sensitive(opens);
        delete_item_.set_sensitive(deletes);
        // On empty space every item is disabled, but the menu still shows.
        menu_.popup_at_pointer(reinterpret_cast<GdkEvent*>(event));
        return true;
    }
    if (event->button == 1 && on_node) {
        // Each press restarts the timer; the page opens in the current tab only if no double click
        // clears click_mode_ first.
        click_mode_ = 1;
        click_timer_.disconnect();
        click_timer_ = Glib::signal_timeout().connect(
            [this] {
                if (click_mode_ == 1) open_selected(false);
                click_mode_ = 0;
                // Returning false makes the timeout fire once.
                return false;
            },
            single_click_delay_ms());
    }
    return false;
}

void MemoBar::open_selected(bool new_tab) {
    const std::optional<Gtk::TreeIter> iter = selected();
    if (!iter) return;
    const Gtk::TreeRow row = **iter;
    const std::string address = row[columns_.address];
    if (address.empty()) return;  // a date
    const int memo = row[columns_.memo];
    std::optional<memo::ObjectId> target;
    // An index of -1, or one outside memos_, leaves no target, and the page opens without a memo
    // to go to.
    if (memo >= 0 && static_cast<std::size_t>(memo) < memos_.size()) target = memos_[static_cast<std::size_t>(memo)];
    host_.memo_bar_open(address, new_tab, target);
}

void MemoBar::delete_selected() {
    const std::optional<Gtk::TreeIter> iter = selected();
    if (!iter) return;
    Gtk::TreeRow row = **iter;
    // Line rows return here; date rows go through the host and are then removed.
    if (!row[columns_.is_page]) {
        if (!std::string(row[columns_.address]).empty()) return;  // a line: its page is deleted, not it
        host_.memo_bar_delete_date(Glib::ustring(row[columns_.text]).raw());
        // The date row is erased whatever the host did; memo_bar_delete_date reports nothing back.
        store_->erase(*iter);
        return;
    }
    // If the host refuses, the row stays.
    if (!host_.memo_bar_delete_page(row[columns_.address])) return;
    // A date left without pages goes with its last one.
    Gtk::TreeIter parent = row.parent();
    store_->erase(*iter);
    // For example, deleting the only page under a date removes both the page row and its date row.
    if (parent && parent->children().empty()) store_->erase(parent);
}

}  // namespace pelko
