#pragma once

#include <gtkmm.h>

#include <functional>
#include <optional>
#include <string>

namespace pelko {

// How the favorites, the history and the link bar ask the user. Every question is a modal
// dialog run through `run`: the application runs it so that a close of the main window can
// cancel it, tests answer it for the user. Texts are UTF-8; `near` is the widget that asks
// (null for none). User-interface thread only.
class PlaceQuestions {
public:
    virtual ~PlaceQuestions() = default;

    // Runs the dialog to its response.
    virtual int run(Gtk::Dialog& dialog) = 0;

    // はい (true) or いいえ.
    bool ask_yes_no(Gtk::Widget* near, const std::string& question);
    void show_error(Gtk::Widget* near, const std::string& message);
    // A NameDialog; the name typed, or nullopt when cancelled.
    std::optional<std::string> ask_name(Gtk::Widget* near, const std::string& title, const std::string& note,
                                        const std::string& name);
};

// Questions as plain modal dialogs.
class ModalQuestions : public PlaceQuestions {
public:
    int run(Gtk::Dialog& dialog) override { return dialog.run(); }
};

// Questions run by a function of the owner (the application's own dialog runner).
class DelegatedQuestions : public PlaceQuestions {
public:
    explicit DelegatedQuestions(std::function<int(Gtk::Dialog&)> runner) : runner_(std::move(runner)) {}
    int run(Gtk::Dialog& dialog) override { return runner_(dialog); }

private:
    std::function<int(Gtk::Dialog&)> runner_;
};

// A name asked for in a small dialog: an optional note, "名前：" and the name, OK and
// キャンセル.
class NameDialog : public Gtk::Dialog {
public:
    NameDialog(const std::string& title, const std::string& note, const std::string& name);

    std::string name() const { return entry_.get_text().raw(); }
    void set_name_text(const std::string& name) { entry_.set_text(name); }

private:
    Gtk::Label note_;
    Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL, 6};
    Gtk::Label prompt_{"名前："};
    Gtk::Entry entry_;
};

// Texts of the favorites.
inline constexpr const char kAddFavoriteTitle[] = "お気に入りの追加";
inline constexpr const char kAddFavoriteNote[] = "このページがお気に入りに追加されます";
inline constexpr const char kRenameTitle[] = "名前の変更";
inline constexpr const char kCannotCreateFile[] = "ファイルを作成できませんでした。";
inline constexpr const char kCannotRenameTail[] =
    "の名前を変更できません。指定されたファイル名は既に存在します。別の名前を指定してください。";
inline constexpr const char kCannotMoveTail[] = "を移動できません。";

// Questions of our own: a name that is taken, a deletion.
std::string replace_question(const std::string& name);
std::string delete_question(const std::string& name);

}  // namespace pelko
