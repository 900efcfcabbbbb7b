// libFuzzer target: any bytes a share server (or whoever answers on its port) sends back
// are read as replies and notices by the browser's readers, ending in values or
// IOException, never a crash, a hang or a huge allocation.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/stream/IOException.h"
#include "foundation/stream/MemoryStream.h"
#include "memo/MemoPackage.h"
#include "share/protocol/Replies.h"
#include "share/protocol/Tags.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace tag = share::tag;
    tarn::MemoryStream in(std::string_view(reinterpret_cast<const char*>(data), size));
    in.set_length_limit(1 << 20);
    try {
        tarn::Chunk reply;
        while (tarn::read_chunk(in, reply)) {
            if (reply.tag() == tag::RURL) {
                share::read_query_reply(reply);
            } else if (reply.tag() == tag::AMEM) {
                memo::MemoPackage package;
                if (share::read_package(reply, package)) {
                    tarn::MemoryStream out;
                    package.write(out);
                }
            } else if (reply.tag() == tag::RESL) {
                share::read_search_reply(reply);
            } else if (reply.tag() == tag::USRL) {
                share::read_user_list_reply(reply);
            } else if (reply.tag() == tag::RMSG) {
                share::read_message_list_reply(reply);
            } else if (reply.tag() == tag::SUBA) {
                share::read_subscription_reply(reply);
            } else if (reply.tag() == tag::PCHG) {
                share::read_package_change(reply);
            }
        }
    } catch (const tarn::IOException&) {
    }
    return 0;
}
