#pragma once

#include <span>
#include <vector>

#include "layer/render/Box.h"
#include "memo/MemoObject.h"
#include "memo/MemoPackage.h"

namespace layer {

// The packages of one document in drawing order (normally one). The pointers are looked up
// from the memo store by the caller for one call and never kept by the renderer or the cache.
using PackageList = std::span<const memo::MemoPackage* const>;

// Which objects a renderer has to consider for an area.
//
// Contract: `objects_touching` appends to `out`, in drawing order (package order, packages
// in document order), every object whose painted area (`paint_bounds`) touches `area`;
// extra objects are harmless (each one is tested against the clip again). The pointers are
// valid only until the packages change. UI thread only.
class ObjectSource {
public:
    virtual ~ObjectSource() = default;
    virtual void objects_touching(const Box& area, std::vector<const memo::MemoObject*>& out) const = 0;
};

// Every object of the packages, tested one by one: for export and for small documents.
class PackageObjects : public ObjectSource {
public:
    explicit PackageObjects(PackageList packages) : packages_(packages) {}
    void objects_touching(const Box& area, std::vector<const memo::MemoObject*>& out) const override;

private:
    PackageList packages_;
};

}  // namespace layer
