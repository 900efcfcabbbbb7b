#pragma once

#include "memo/MemoObject.h"

namespace memo {

// The kinds that occupy a stored rectangle: text box, stamp, photo, shape and effect.
class BoxObject : public MemoObject {
public:
    const Rect& rect() const { return rect_; }
    void set_rect(const Rect& rect) { rect_ = rect; }

    void MoveBy(std::int32_t dx, std::int32_t dy) override;
    // Grows right and bottom; never narrower or lower than 2 pixels; anchored at left/top.
    void ResizeBy(std::int32_t dx, std::int32_t dy) override;
    Rect GetBounds() const override { return rect_; }

protected:
    BoxObject() = default;
    BoxObject(const BoxObject&) = default;
    BoxObject& operator=(const BoxObject&) = default;

    template <typename Kind>
    static bool copy_box(Kind& self, const MemoObject& source, bool include_rect) {
        Rect own = self.rect_;
        if (!copy_same_kind(self, source)) return false;
        if (!include_rect) self.rect_ = own;
        return true;
    }

    void write_rect(tarn::BaseOStream& payload) const;
    void read_rect(tarn::BaseIStream& in);

    Rect rect_;
};

}  // namespace memo
