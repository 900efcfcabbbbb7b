#pragma once

#include <glib-object.h>

#include <utility>

namespace layer {

// One owned reference on a GObject (or any type with g_object_ref/unref). Adopts a
// reference given to it (`adopt`), or takes a new one (`share`). Same thread rules as the
// object it holds.
template <typename T>
class GObjectRef {
public:
    GObjectRef() = default;
    static GObjectRef adopt(T* object) { return GObjectRef(object); }
    static GObjectRef share(T* object) { return GObjectRef(object != nullptr ? static_cast<T*>(g_object_ref(object)) : nullptr); }
    ~GObjectRef() { reset(); }
    GObjectRef(const GObjectRef& other) : object_(other.object_) {
        if (object_ != nullptr) g_object_ref(object_);
    }
    GObjectRef& operator=(const GObjectRef& other) {
        GObjectRef copy(other);
        std::swap(object_, copy.object_);
        return *this;
    }
    GObjectRef(GObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    GObjectRef& operator=(GObjectRef&& other) noexcept {
        if (this != &other) {
            reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }

    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    void reset() {
        if (object_ != nullptr) g_object_unref(std::exchange(object_, nullptr));
    }

private:
    explicit GObjectRef(T* object) : object_(object) {}
    T* object_ = nullptr;
};

}  // namespace layer
