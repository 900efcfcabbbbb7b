/*
 * Drives one document's layer script. Each public method wraps its arguments as JSCValues in the
 * document's context and invokes the script method of the matching name through invoke, which
 * drops the result and clears any exception. Nothing reaches the script until start has set api_.
 * Tiles are converted from BGRA into a Uint8ClampedArray that is kept and reused between tiles of
 * the same size. The anchor half is owned here and started alongside the layer script.
 */
#include "layer/webext/DocumentLayer.h"

#include <cstring>

#include "layer/webext/LayerScript.h"
#include "layer/webext/ScriptApi.h"

namespace layer::webext {

namespace {

// Our tiles are B, G, R, A; a canvas takes R, G, B, A. Alpha stays straight.
void to_rgba(const std::uint8_t* bgra, std::uint8_t* rgba, std::size_t pixels) {
    // This swaps bytes 0 and 2 of each pixel. For example, B, G, R, A = 10, 20, 30, 255 becomes R,
    // G, B, A = 30, 20, 10, 255.
    for (std::size_t i = 0; i < pixels; ++i, bgra += 4, rgba += 4) {
        rgba[0] = bgra[2];
        rgba[1] = bgra[1];
        rgba[2] = bgra[0];
        rgba[3] = bgra[3];
    }
}

}  // namespace

DocumentLayer::DocumentLayer(std::uint64_t id, WebKitWebPage* page, WebKitFrame* frame,
                             GObjectRef<JSCContext> context)
    : id_(id), page_(page), frame_(frame), context_(std::move(context)), anchors_(context_) {}

// The anchor script starts only after the layer script has started, and its failure does not fail
// start.
bool DocumentLayer::start(JSCValue* bridge, JSCValue* anchor_bridge) {
    api_ = start_script(context_.get(), kLayerScript, bridge);
    if (!api_) return false;
    anchors_.start(anchor_bridge);
    return true;
}

void DocumentLayer::invoke(const char* method, std::initializer_list<JSCValue*> arguments) {
    if (!api_) return;
    std::vector<JSCValue*> list(arguments);
    // The result is adopted only so that it is released. No script method here returns anything
    // used.
    auto result = GObjectRef<JSCValue>::adopt(jsc_value_object_invoke_methodv(
        api_.get(), method, static_cast<guint>(list.size()), list.empty() ? nullptr : list.data()));
    if (jsc_context_get_exception(context_.get()) != nullptr) jsc_context_clear_exception(context_.get());
}

void DocumentLayer::put_tile(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                             const std::uint8_t* bgra) {
    // The product is taken in size_t from sides the caller has already bounded by kMaxTileSide, so
    // it cannot overflow.
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // The engine allocates the array; our bytes are copied into it (an array over memory of
    // ours would end the web process). One array of the usual size is kept for the next
    // tiles: fresh memory costs more than the copy. putImageData copies out of it at once.
    if (!pixel_array_ || pixel_array_size_ != pixels * 4) {
        // A new array is made only when the byte size changes. For example, a run of 256 by 256
        // tiles reuses one array of 262144 bytes.
        pixel_array_ = GObjectRef<JSCValue>::adopt(
            jsc_value_new_typed_array(context_.get(), JSC_TYPED_ARRAY_UINT8_CLAMPED, pixels * 4));
        pixel_array_size_ = pixels * 4;
    }
    gsize length = 0;
    auto* data = static_cast<std::uint8_t*>(jsc_value_typed_array_get_data(pixel_array_.get(), &length));
    // On a failed or mismatched allocation, the kept array is dropped so the next tile allocates
    // afresh, and this tile is not drawn.
    if (data == nullptr || length != pixels * 4) {
        pixel_array_.reset();
        return;
    }
    to_rgba(bgra, data, pixels);
    JSCValue* array = pixel_array_.get();
    auto vx = GObjectRef<JSCValue>::adopt(jsc_value_new_number(context_.get(), x));
    auto vy = GObjectRef<JSCValue>::adopt(jsc_value_new_number(context_.get(), y));
    auto vw = GObjectRef<JSCValue>::adopt(jsc_value_new_number(context_.get(), width));
    auto vh = GObjectRef<JSCValue>::adopt(jsc_value_new_number(context_.get(), height));
    // The same array object is passed on every call, so its contents belong to this tile only
    // until the next put_tile.
    invoke("putTile", {vx.get(), vy.get(), vw.get(), vh.get(), array});
}

void DocumentLayer::drop_tile(std::int32_t x, std::int32_t y) {
    auto vx = GObjectRef<JSCValue>::adopt(jsc_value_new_number(context_.get(), x));
    auto vy = GObjectRef<JSCValue>::adopt(jsc_value_new_number(context_.get(), y));
    invoke("dropTile", {vx.get(), vy.get()});
}

void DocumentLayer::clear_tiles() { invoke("clearTiles", {}); }

void DocumentLayer::set_marks(const std::vector<std::int32_t>& numbers) {
    auto array = GObjectRef<JSCValue>::adopt(
        jsc_value_new_typed_array(context_.get(), JSC_TYPED_ARRAY_INT32, numbers.size()));
    gsize length = 0;
    void* data = jsc_value_typed_array_get_data(array.get(), &length);
    // A failed allocation skips the marks entirely. The memcpy is skipped when there are no marks,
    // since data may then be null.
    if (length != numbers.size()) return;
    if (!numbers.empty()) std::memcpy(data, numbers.data(), numbers.size() * sizeof(std::int32_t));
    invoke("setMarks", {array.get()});
}

void DocumentLayer::hide(bool hidden) {
    auto value = GObjectRef<JSCValue>::adopt(jsc_value_new_boolean(context_.get(), hidden));
    invoke("hide", {value.get()});
}

void DocumentLayer::after_paint(std::uint32_t token) {
    // The token comes back through the bridge's painted function once the script has painted.
    auto value = GObjectRef<JSCValue>::adopt(jsc_value_new_number(context_.get(), token));
    invoke("afterPaint", {value.get()});
}

void DocumentLayer::report() { invoke("report", {}); }

}  // namespace layer::webext
