#pragma once

#include <gtkmm.h>

#include <functional>
#include <optional>
#include <string>

#include "layer/edit/SystemClipboard.h"

namespace layer {

// The desktop clipboard through GTK. A memo object is offered under our private target
// "application/x-pelko-memo" and as "image/png"; a picture through GTK's image targets.
// What the clipboard offers is asked for whenever its owner changes, and `changed` runs
// when the answer arrives (the edit commands' enable state follows). Reading waits for the
// owner in a nested main loop (Gtk::Clipboard::wait_for_contents).
// UI thread only; `changed` may be empty.
class GtkSystemClipboard : public SystemClipboard {
public:
    static constexpr const char* kMemoTarget = "application/x-pelko-memo";

    explicit GtkSystemClipboard(std::function<void()> changed);
    ~GtkSystemClipboard() override;
    GtkSystemClipboard(const GtkSystemClipboard&) = delete;
    GtkSystemClipboard& operator=(const GtkSystemClipboard&) = delete;

    bool has_memo() const override { return has_memo_; }
    bool has_picture() const override { return has_picture_; }
    bool has_text() const override { return has_text_; }
    std::optional<std::string> memo() override;
    std::optional<tarn::RasterImage> picture() override;
    void put_memo(std::string bytes, tarn::RasterImage picture) override;
    void put_picture(tarn::RasterImage picture) override;

private:
    void ask_targets();
    void on_targets(const std::vector<Glib::ustring>& targets);

    Glib::RefPtr<Gtk::Clipboard> clipboard_;
    std::function<void()> changed_;
    sigc::connection owner_change_;
    bool has_memo_ = false;
    bool has_picture_ = false;
    bool has_text_ = false;
    // What we offer while we own the clipboard.
    std::string memo_bytes_;
    std::string png_bytes_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace layer
