#pragma once

#include <jsc/jsc.h>
#include <webkit2/webkit-web-extension.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "layer/webext/DocumentAnchors.h"
#include "layer/webext/GObjectRef.h"

namespace layer::webext {

// The layer of one document in the web process: our script running in the document's
// context of our own script world, and the calls into it. The script reports through the
// native bridge the caller gives. Holds references on the context and the script's object;
// page and frame are not owned (the extension drops this object when either goes).
// Web process main thread only; no exception leaves the JavaScriptCore callbacks.
class DocumentLayer {
public:
    DocumentLayer(std::uint64_t id, WebKitWebPage* page, WebKitFrame* frame, GObjectRef<JSCContext> context);
    DocumentLayer(const DocumentLayer&) = delete;
    DocumentLayer& operator=(const DocumentLayer&) = delete;

    // Runs the script with `bridge` (an object with report and painted), and the anchor
    // script with `anchor_bridge` (an object with reflowed). False when the layer script did
    // not start (its context threw); without the anchor script the document answers no
    // anchor requests.
    bool start(JSCValue* bridge, JSCValue* anchor_bridge);

    std::uint64_t id() const { return id_; }
    WebKitWebPage* page() const { return page_; }
    WebKitFrame* frame() const { return frame_; }
    JSCContext* context() const { return context_.get(); }
    // Whether the document reported at least once.
    bool reported = false;

    // `bgra` holds width * height pixels of B, G, R, A (straight alpha).
    void put_tile(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                  const std::uint8_t* bgra);
    void drop_tile(std::int32_t x, std::int32_t y);
    void clear_tiles();
    // Five numbers per outline: left, top, right, bottom, kind (messages::MarkKind).
    void set_marks(const std::vector<std::int32_t>& numbers);
    void hide(bool hidden);
    void after_paint(std::uint32_t token);
    void report();
    // The document's text, boxes and anchors.
    DocumentAnchors& anchors() { return anchors_; }

private:
    // Calls a method of the script's object; the arguments are JSCValues. An exception
    // thrown by the script is cleared.
    void invoke(const char* method, std::initializer_list<JSCValue*> arguments);

    std::uint64_t id_;
    WebKitWebPage* page_;
    WebKitFrame* frame_;
    GObjectRef<JSCContext> context_;
    GObjectRef<JSCValue> api_;
    GObjectRef<JSCValue> pixel_array_;
    std::size_t pixel_array_size_ = 0;
    DocumentAnchors anchors_;
};

}  // namespace layer::webext
