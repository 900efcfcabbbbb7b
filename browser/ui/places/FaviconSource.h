#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "browser/ui/places/PageIconSource.h"

namespace pelko {

// Page icons from the engine's icon database (it follows the pages' icon links as they
// load). Holds a reference on the context; pending requests are cancelled when it goes.
// User-interface thread only.
class FaviconSource : public PageIconSource {
public:
    explicit FaviconSource(WebKitWebContext* context);
    ~FaviconSource() override;
    FaviconSource(const FaviconSource&) = delete;
    FaviconSource& operator=(const FaviconSource&) = delete;

    void request(const std::string& address, Answer answer) override;

private:
    struct Pending;
    static void on_icon(GObject* source, GAsyncResult* result, gpointer data);

    WebKitWebContext* context_;
    GCancellable* cancellable_;
    std::shared_ptr<bool> alive_;
};

}  // namespace pelko
