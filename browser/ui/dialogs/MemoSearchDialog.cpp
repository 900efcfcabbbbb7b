/*
 * Shows the server memo search form filled from a SearchForm and reads it back. The five mode
 * radio buttons share one group. The spin buttons and the two text entries sit under their modes,
 * and typing in an entry selects its mode. run_form runs the dialog through the caller's run
 * function and turns down out-of-range values with a warning until the form is valid or the user
 * leaves. The URL text is converted between Shift_JIS and UTF-8 in both directions, while the memo
 * words pass through unchanged.
 */
#include "browser/ui/dialogs/MemoSearchDialog.h"

#include "foundation/util/ShiftJis.h"

namespace pelko {

namespace {

// The spin buttons accept any number so that a value out of range is named, not clipped.
void set_up(Gtk::SpinButton& spin, int value) {
    spin.set_range(-99999, 99999);
    spin.set_increments(1, 10);
    // Numeric only: typed letters are refused, so read() always gets a whole number.
    spin.set_numeric(true);
    spin.set_value(value);
}

}  // namespace

MemoSearchDialog::MemoSearchDialog(Gtk::Window* parent, const share::SearchForm& form)
    : Gtk::Dialog("サーバ内のメモを検索", true),
      today_("今日メモが更新されたサイト"),
      week_("一週間以内にメモが更新されたサイト"),
      date_("更新日時指定"),
      text_("URLで検索"),
      memo_text_("メモの文字"),
      authors_("作者名も") {
    if (parent != nullptr) set_transient_for(*parent);
    auto* group = Gtk::make_managed<Gtk::Frame>("検索方法");
    auto* grid = Gtk::make_managed<Gtk::Grid>();
    grid->set_row_spacing(4);
    grid->set_column_spacing(4);
    grid->set_border_width(6);
    week_.join_group(today_);
    date_.join_group(today_);
    text_.join_group(today_);
    memo_text_.join_group(today_);
    Gtk::RadioButton* modes[] = {&today_, &week_, &date_, &text_, &memo_text_};
    // Indexing by mode needs this array in the same order as the mode constants, with
    // kSearchMemoText last. A larger stored mode is clamped to that last button rather than
    // reading past the array.
    modes[std::min<std::uint32_t>(form.mode, share::kSearchMemoText)]->set_active(true);
    set_up(year_, form.year);
    set_up(month_, form.month);
    set_up(day_, form.day);
    set_up(days_, form.days);
    // The form keeps the URL text in Shift_JIS, but the entry shows UTF-8.
    address_.set_text(tarn::to_utf8(form.text));
    words_.set_text(form.memo_text);
    // Named for scripts and tests that fill the form.
    address_.set_name("address-text");
    words_.set_name("memo-text");
    authors_.set_name("memo-authors");
    authors_.set_active(form.authors);

    grid->attach(today_, 0, 0, 6, 1);
    grid->attach(week_, 0, 1, 6, 1);
    grid->attach(date_, 0, 2, 6, 1);
    grid->attach(year_, 0, 3, 1, 1);
    grid->attach(*Gtk::make_managed<Gtk::Label>("年"), 1, 3, 1, 1);
    grid->attach(month_, 2, 3, 1, 1);
    grid->attach(*Gtk::make_managed<Gtk::Label>("月"), 3, 3, 1, 1);
    grid->attach(day_, 4, 3, 1, 1);
    grid->attach(*Gtk::make_managed<Gtk::Label>("日から"), 5, 3, 1, 1);
    grid->attach(*Gtk::make_managed<Gtk::Label>("前後"), 0, 4, 1, 1);
    grid->attach(days_, 1, 4, 2, 1);
    grid->attach(*Gtk::make_managed<Gtk::Label>("日以内"), 3, 4, 1, 1);
    grid->attach(text_, 0, 5, 6, 1);
    grid->attach(*Gtk::make_managed<Gtk::Label>("URL(一部でも可)"), 0, 6, 2, 1);
    grid->attach(address_, 2, 6, 4, 1);
    grid->attach(memo_text_, 0, 7, 6, 1);
    grid->attach(words_, 0, 8, 4, 1);
    grid->attach(authors_, 4, 8, 2, 1);
    group->add(*grid);
    get_content_area()->pack_start(*group, Gtk::PACK_EXPAND_WIDGET);
    add_button("検索", Gtk::RESPONSE_OK);
    add_button("キャンセル", Gtk::RESPONSE_CANCEL);
    set_default_response(Gtk::RESPONSE_OK);
    address_.set_activates_default(true);
    words_.set_activates_default(true);
    // Typing into a field chooses its mode.
    address_.signal_changed().connect([this] { text_.set_active(true); });
    words_.signal_changed().connect([this] { memo_text_.set_active(true); });
    show_all_children();
}

share::SearchForm MemoSearchDialog::read() const {
    share::SearchForm form;
    // Today's button is the fallback: when none of the other four buttons is active, the mode is
    // kSearchOneDay.
    form.mode = week_.get_active()   ? share::kSearchSevenDays
                : date_.get_active() ? share::kSearchDays
                : text_.get_active()      ? share::kSearchText
                : memo_text_.get_active() ? share::kSearchMemoText
                                          : share::kSearchOneDay;
    form.year = year_.get_value_as_int();
    form.month = month_.get_value_as_int();
    form.day = day_.get_value_as_int();
    form.days = days_.get_value_as_int();
    // Converted back to Shift_JIS to match what the constructor read; the memo words below stay
    // UTF-8.
    form.text = tarn::to_sjis_with_references(address_.get_text().raw());
    form.memo_text = words_.get_text().raw();
    form.authors = authors_.get_active();
    return form;
}

std::optional<share::SearchForm> MemoSearchDialog::run_form(const std::function<int(Gtk::Dialog&)>& run) {
    // Each OK re-reads the form. An invalid field raises a modal warning over this dialog and then
    // loops back to run it again, keeping what the user typed. Any other response ends with
    // nullopt.
    while (run(*this) == Gtk::RESPONSE_OK) {
        const share::SearchForm form = read();
        const std::optional<std::string> bad = form.invalid_field();
        if (!bad) return form;
        Gtk::MessageDialog message(*this, "「" + *bad + "」の値が範囲外です。", false, Gtk::MESSAGE_WARNING,
                                   Gtk::BUTTONS_OK, true);
        run(message);
    }
    return std::nullopt;
}

}  // namespace pelko
