#include "foundation/image/Scaler.h"

#include "foundation/image/RasterImage.h"

namespace tarn {

namespace {

class NotYet final : public Scaler {
public:
    bool scale(RasterImage&, const RasterImage&, std::int32_t, std::int32_t, std::int32_t, std::int32_t) const override {
        return false;
    }
};

const NotYet kNotYet;

}  // namespace

const Scaler& Scaler::nearest() { return kNotYet; }
const Scaler& Scaler::smooth() { return kNotYet; }
const Scaler& Scaler::quadratic() { return kNotYet; }
const Scaler& Scaler::cubic() { return kNotYet; }

}  // namespace tarn
