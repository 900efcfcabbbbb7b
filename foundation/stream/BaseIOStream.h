#pragma once

#include "foundation/stream/BaseIStream.h"
#include "foundation/stream/BaseOStream.h"

namespace tarn {

// Input and output in one object (files, memory, sockets). An error through either half
// marks both failed.
class BaseIOStream : public BaseIStream, public BaseOStream {
public:
    BaseIOStream(bool text, bool buffered) : BaseIStream(text), BaseOStream(text, buffered) {}

    using BaseIStream::operator>>;
    using BaseOStream::operator<<;

    bool fail() const override { return BaseIStream::fail_ && BaseOStream::fail_; }
    [[noreturn]] void error(const char* message) override;
    void reset() override;
    void set_text_mode(bool text);
};

}  // namespace tarn
