/*
 * Runs a walk script in a view through the engine's asynchronous JavaScript call and turns its
 * answer into a WalkedDocument. walk_page passes the selection flag as an argument, keeps the view
 * referenced and hands a heap WalkCall to the completion. on_walked takes the call back, reads the
 * returned array as strings for parse_walk and calls done. The script writes flat tokens: 'D' and
 * a URL open each document, 'H', 'I', 'S', 'L' (rel, href) or 'O' records follow, and 'U' closes
 * the document after its frames, so the frame nesting survives without objects. Frames nested
 * deeper than 30, or whose document cannot be read, are skipped.
 */
#include "browser/ui/engine/PageWalker.h"

#include <memory>
#include <string>
#include <vector>

#include "foundation/stream/DebugLog.h"

namespace pelko {

namespace {

// Emits the flat records that `parse_walk` reads.
constexpr char kWalkScript[] = R"JS(
const out = [];
const walk = (win, depth) => {
  let doc = null;
  try { doc = win.document; } catch (e) { return; }
  if (!doc || depth > 30) return;
  out.push('D', String(doc.URL || ''));
  if (selection) {
    try {
      const sel = win.getSelection();
      if (sel && sel.rangeCount > 0 && !sel.isCollapsed) {
        const box = doc.createElement('div');
        for (let i = 0; i < sel.rangeCount; ++i) box.appendChild(sel.getRangeAt(i).cloneContents());
        out.push('H', box.innerHTML);
      }
    } catch (e) {}
  } else {
    for (const el of doc.getElementsByTagName('*')) {
      switch (String(el.tagName).toUpperCase()) {
        case 'IMG': out.push('I', String(el.src || '')); break;
        case 'SCRIPT': out.push('S', el.getAttribute('src') || ''); break;
        case 'LINK': out.push('L', el.getAttribute('rel') || '', el.getAttribute('href') || ''); break;
        case 'OBJECT': out.push('O', el.innerHTML); break;
      }
    }
  }
  for (let i = 0; i < win.frames.length; ++i) walk(win.frames[i], depth + 1);
  out.push('U');
};
walk(window, 0);
return out;
)JS";

struct WalkCall {
    std::function<void(std::optional<WalkedDocument>)> done;
};

// A string item becomes its token and any other item becomes an empty token, so positions stay
// aligned.
std::vector<std::string> strings_of(JSCValue* array) {
    std::vector<std::string> tokens;
    if (array == nullptr || !jsc_value_is_array(array)) return tokens;
    JSCValue* length = jsc_value_object_get_property(array, "length");
    const std::int32_t count =
        length != nullptr && jsc_value_is_number(length) ? jsc_value_to_int32(length) : 0;
    if (length != nullptr) g_object_unref(length);
    // An array with no numeric length, a length of zero, or more than kMaxWalkTokens entries gives
    // no tokens at all.
    if (count <= 0 || static_cast<std::size_t>(count) > kMaxWalkTokens) return tokens;
    tokens.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        JSCValue* item = jsc_value_object_get_property_at_index(array, static_cast<guint>(i));
        char* text = item != nullptr && jsc_value_is_string(item) ? jsc_value_to_string(item) : nullptr;
        tokens.emplace_back(text != nullptr ? text : "");
        g_free(text);
        if (item != nullptr) g_object_unref(item);
    }
    return tokens;
}

void on_walked(GObject* source, GAsyncResult* result, gpointer data) {
    // The unique_ptr takes back the WalkCall allocated in walk_page, so it is freed on every path.
    // An engine error is logged and leaves value null, for which strings_of returns an empty list.
    std::unique_ptr<WalkCall> call(static_cast<WalkCall*>(data));
    GError* error = nullptr;
    JSCValue* value =
        webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (error != nullptr) tarn::dlog() << "Page walk: " << error->message << "\n";
    g_clear_error(&error);
    std::optional<WalkedDocument> page = parse_walk(strings_of(value));
    if (value != nullptr) g_object_unref(value);
    g_object_unref(source);
    // An exception from done is logged and goes no further, since this runs inside the engine's
    // callback.
    try {
        call->done(std::move(page));
    } catch (...) {
        tarn::dlog() << "Page walk: handler failed\n";
    }
}

}  // namespace

void walk_page(WebKitWebView* view, bool selection, std::function<void(std::optional<WalkedDocument>)> done) {
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    // The engine hands integers to the script, not booleans.
    g_variant_dict_insert(&arguments, "selection", "x", static_cast<gint64>(selection ? 1 : 0));
    // The reference is dropped in on_walked, so the view stays alive until the answer arrives even
    // if its tab goes away first.
    g_object_ref(view);
    webkit_web_view_call_async_javascript_function(view, kWalkScript, -1, g_variant_dict_end(&arguments),
                                                   "pelko-walk", nullptr, nullptr, on_walked,
                                                   new WalkCall{std::move(done)});
}

}  // namespace pelko
