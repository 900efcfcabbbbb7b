/*
 * Moves and resizes the stored rectangle of box objects, stamping the change time, and writes and
 * reads it as a RECT sub-chunk of left, top, right, bottom.
 */
#include "memo/BoxObject.h"

#include "memo/ChunkValues.h"

namespace memo {

void BoxObject::MoveBy(std::int32_t dx, std::int32_t dy) {
    rect_.left += dx;
    rect_.right += dx;
    rect_.top += dy;
    rect_.bottom += dy;
    set_time(now());
}

void BoxObject::ResizeBy(std::int32_t dx, std::int32_t dy) {
    rect_.right += dx;
    rect_.bottom += dy;
    // For example, left 10, right 13 and dx -5 give right 8, a width of -2, so right becomes 12.
    if (rect_.right - rect_.left <= 2) rect_.right = rect_.left + 2;
    if (rect_.bottom - rect_.top <= 2) rect_.bottom = rect_.top + 2;
    set_time(now());
}

void BoxObject::write_rect(tarn::BaseOStream& payload) const {
    put_chunk(payload, tags::RECT, rect_.left, rect_.top, rect_.right, rect_.bottom);
}

// Same order as `write_rect`.
void BoxObject::read_rect(tarn::BaseIStream& in) { in >> rect_.left >> rect_.top >> rect_.right >> rect_.bottom; }

}  // namespace memo
