#pragma once

#include <optional>
#include <string>

#include "foundation/image/RasterImage.h"

namespace layer {

// The desktop's clipboard as the edit commands use it. A memo object travels in a private
// form of ours (between the tabs and between several runs of the program) together with a
// picture of it for other programs; pictures travel as PNG. The GTK implementation keeps
// what is offered current from the clipboard's owner changes; tests use a fake.
// UI thread only.
class SystemClipboard {
public:
    virtual ~SystemClipboard() = default;

    // What the clipboard offers now.
    virtual bool has_memo() const = 0;
    virtual bool has_picture() const = 0;
    virtual bool has_text() const = 0;

    // The contents; nullopt when not offered or not readable. May wait a moment for the
    // program that owns the clipboard.
    virtual std::optional<std::string> memo() = 0;
    virtual std::optional<tarn::RasterImage> picture() = 0;

    // Puts a memo object (its private form) and a picture of it for other programs.
    virtual void put_memo(std::string bytes, tarn::RasterImage picture) = 0;
    virtual void put_picture(tarn::RasterImage picture) = 0;
};

}  // namespace layer
