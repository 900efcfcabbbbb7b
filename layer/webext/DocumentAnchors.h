#pragma once

#include <glib.h>
#include <jsc/jsc.h>

#include <cstddef>
#include <initializer_list>

#include "layer/webext/GObjectRef.h"

namespace layer::webext {

// The anchor half of our script in one document (AnchorScript.h), and the calls into it:
// each takes a message's parameters and gives the reply's (LayerMessages.h: kText, kBoxes,
// kAnchor). Requests come from the browser and answers from the page: both are bounded
// here (kMax*), and an answer the script got wrong is an empty one, never a partial one.
// `context` is the document's context in our script world, kept referenced.
// Web process main thread only; no exception leaves it.
class DocumentAnchors {
public:
    explicit DocumentAnchors(GObjectRef<JSCContext> context);

    // Runs the script with `bridge` (an object with reflowed). False when it did not start.
    bool start(JSCValue* bridge);

    // Each returns a new floating GVariant of the reply type.
    GVariant* text();
    // `request` is of kBoxesType.
    GVariant* boxes(GVariant* request);
    // `request` is of kAnchorType.
    GVariant* anchors(GVariant* request);

private:
    // Calls a method of the script's object; null when it threw or is not there.
    GObjectRef<JSCValue> call(const char* method, std::initializer_list<JSCValue*> arguments);

    // The reply to a boxes() result of the script; null when the result is no answer.
    GVariant* boxes_reply(JSCValue* result, std::size_t range_count, std::size_t path_count);

    GObjectRef<JSCContext> context_;
    GObjectRef<JSCValue> api_;
};

}  // namespace layer::webext
