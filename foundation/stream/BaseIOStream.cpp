/*
 * `error` marks both halves failed before throwing, `reset` clears both halves' failure state, and
 * text mode is set on both halves together.
 */
#include "foundation/stream/BaseIOStream.h"

#include "foundation/stream/IOException.h"

namespace tarn {

void BaseIOStream::error(const char* message) {
    BaseIStream::fail_ = true;
    BaseOStream::fail_ = true;
    throw IOException(message);
}

void BaseIOStream::reset() {
    BaseOStream::fail_ = false;
    BaseIStream::reset();
}

void BaseIOStream::set_text_mode(bool text) {
    set_input_text_mode(text);
    set_output_text_mode(text);
}

}  // namespace tarn
