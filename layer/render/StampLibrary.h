#pragma once

#include <string>

#include "foundation/image/RasterImage.h"

namespace layer {

// Where the renderer finds stamp pictures by name. The application's stamp folder loader
// implements it; tests use a map.
//
// Contract: `find` answers the upright picture (straight alpha, as RasterImage keeps it) of
// the stamp called `name` (Shift_JIS bytes, as stored in the object), or null when there is
// no such stamp; the renderer then draws a red cross. The picture is not owned by the caller
// and must stay valid and unchanged until the library itself changes. UI thread only.
class StampLibrary {
public:
    virtual ~StampLibrary() = default;
    virtual const tarn::RasterImage* find(const std::string& name) const = 0;
};

}  // namespace layer
