/*
 * Brute-force object source: walks every package in order and each object in it, keeping those
 * whose painted bounds meet the area.
 */
#include "layer/render/ObjectSource.h"

#include "layer/render/PaintBounds.h"

namespace layer {

void PackageObjects::objects_touching(const Box& area, std::vector<const memo::MemoObject*>& out) const {
    for (const memo::MemoPackage* package : packages_) {
        // Null entries in the package list are skipped.
        if (package == nullptr) continue;
        for (std::size_t i = 0; i < package->object_count(); ++i) {
            const memo::MemoObject* object = package->object_at(i);
            if (paint_bounds(*object).intersects(area)) out.push_back(object);
        }
    }
}

}  // namespace layer
