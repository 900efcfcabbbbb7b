/*
 * Helpers that write tagged sub-chunks (a u32 tag, a u32 payload length, then the payload) and the
 * tags of the memo chunk format.
 */
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "foundation/stream/Chunk.h"
#include "foundation/stream/StringValue.h"

namespace memo {

// Writes one sub-chunk holding the given fixed-size values in order, in their binary forms.
// The length is known in advance, so header and values go straight to the output.
template <typename... Values>
void put_chunk(tarn::BaseOStream& out, std::uint32_t tag, Values... values) {
    // Strings and other variable-length values need their own length prefix and go through
    // `put_string_chunk` or a hand-written header.
    static_assert((std::is_arithmetic_v<Values> && ...), "fixed-size values only");
    // Summed at compile time from the parameter types: four `std::int32_t` values give 16, and no
    // values give 0.
    constexpr std::uint32_t length = (0 + ... + static_cast<std::uint32_t>(sizeof(Values)));
    // The declared length must equal the bytes written after it, or a reader walking sub-chunks
    // would land inside the next one.
    out << tag << length;
    (out << ... << values);
}

inline void put_string_chunk(tarn::BaseOStream& out, std::uint32_t tag, std::string_view text) {
    // The 4 counts the u32 length prefix that `write_string` puts before the bytes, so "abc" gives
    // 7.
    out << tag << static_cast<std::uint32_t>(4 + text.size());
    tarn::write_string(out, text);
}

namespace tags {
// Each tag is four characters packed into a u32 by `make_tag`; readers switch on these values, so
// the same code must be used for writing and reading.
constexpr std::uint32_t PACK = tarn::make_tag("PACK");
constexpr std::uint32_t SURL = tarn::make_tag("SURL");
constexpr std::uint32_t SIZE = tarn::make_tag("SIZE");
constexpr std::uint32_t FONT = tarn::make_tag("FONT");
constexpr std::uint32_t TIME = tarn::make_tag("TIME");
constexpr std::uint32_t GFST = tarn::make_tag("GFST");
constexpr std::uint32_t THUM = tarn::make_tag("THUM");
constexpr std::uint32_t OBJS = tarn::make_tag("OBJS");
constexpr std::uint32_t GUID = tarn::make_tag("GUID");
constexpr std::uint32_t MBID = tarn::make_tag("MBID");
constexpr std::uint32_t OWNR = tarn::make_tag("OWNR");
constexpr std::uint32_t LOCK = tarn::make_tag("LOCK");
constexpr std::uint32_t STRK = tarn::make_tag("STRK");
constexpr std::uint32_t TBOX = tarn::make_tag("TBOX");
constexpr std::uint32_t STAM = tarn::make_tag("STAM");
constexpr std::uint32_t PHOT = tarn::make_tag("PHOT");
constexpr std::uint32_t PRIM = tarn::make_tag("PRIM");
constexpr std::uint32_t EFFE = tarn::make_tag("EFFE");
constexpr std::uint32_t PNTS = tarn::make_tag("PNTS");
constexpr std::uint32_t BOLD = tarn::make_tag("BOLD");
constexpr std::uint32_t TYPE = tarn::make_tag("TYPE");
constexpr std::uint32_t COLR = tarn::make_tag("COLR");
constexpr std::uint32_t BCOL = tarn::make_tag("BCOL");
constexpr std::uint32_t ARRW = tarn::make_tag("ARRW");
constexpr std::uint32_t TEXT = tarn::make_tag("TEXT");
constexpr std::uint32_t RECT = tarn::make_tag("RECT");
constexpr std::uint32_t SHAP = tarn::make_tag("SHAP");
constexpr std::uint32_t NAME = tarn::make_tag("NAME");
constexpr std::uint32_t PNGI = tarn::make_tag("PNGI");
constexpr std::uint32_t IMAG = tarn::make_tag("IMAG");
constexpr std::uint32_t OPER = tarn::make_tag("OPER");
constexpr std::uint32_t ANCH = tarn::make_tag("ANCH");
}  // namespace tags

}  // namespace memo
