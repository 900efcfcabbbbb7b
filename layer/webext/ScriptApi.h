#pragma once

#include <jsc/jsc.h>

#include "layer/webext/GObjectRef.h"

namespace layer::webext {

// Runs one of our scripts in `context`: the script evaluates to a function that takes the
// native bridge and answers the script's object, which is returned. Null when the script
// threw or did not answer an object (the exception is cleared).
inline GObjectRef<JSCValue> start_script(JSCContext* context, const char* source, JSCValue* bridge) {
    auto factory = GObjectRef<JSCValue>::adopt(jsc_context_evaluate(context, source, -1));
    if (jsc_context_get_exception(context) != nullptr || !jsc_value_is_function(factory.get())) {
        jsc_context_clear_exception(context);
        return {};
    }
    auto api = GObjectRef<JSCValue>::adopt(
        jsc_value_function_call(factory.get(), JSC_TYPE_VALUE, bridge, G_TYPE_NONE));
    if (jsc_context_get_exception(context) != nullptr || !jsc_value_is_object(api.get())) {
        jsc_context_clear_exception(context);
        return {};
    }
    return api;
}

}  // namespace layer::webext
