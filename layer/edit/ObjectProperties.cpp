/*
 * Backs the properties dialog by naming an object's type, formatting its update date and changing
 * its lock. Only the owner may change the lock, and a change is stamped on the package as a local
 * edit.
 */
#include "layer/edit/ObjectProperties.h"

#include <ctime>

#include "foundation/util/TextFormat.h"
#include "layer/edit/PageLayer.h"
#include "memo/MemoPackage.h"

namespace layer::object_properties {

const char* type_name(std::uint32_t type_id) {
    switch (type_id) {
        case memo::kStroke:
            return "Stroke";
        case memo::kTextBox:
            return "TextBox";
        case memo::kStamp:
            return "Stamp";
        case memo::kPhoto:
            return "Photo";
        case memo::kPrimitive:
            return "Primitive";
        case memo::kEffect:
            return "Effect";
        default:
            return "Unknown";
    }
}

std::string date_text(memo::Time time) {
    // The time is taken as seconds since the epoch; if localtime_r fails, the text is empty.
    const std::time_t seconds = static_cast<std::time_t>(time);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return {};
    // tm_year counts from 1900 and tm_mon from zero, hence the two corrections.
    return tarn::format_text("%d/%d/%d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

bool may_change_lock(const memo::MemoObject& object, const std::string& user_name) {
    return object.owner() == user_name;
}

bool set_lock(PageLayer& layer, const ObjectRef& ref, bool locked) {
    memo::MemoObject* object = layer.find_object(ref);
    // A lock that already has the requested value is refused, so no modification is stamped for
    // it.
    if (object == nullptr || !may_change_lock(*object, layer.user_name()) || object->locked() == locked) return false;
    object->set_locked(locked);
    object->set_time(memo::now());
    // An object without a package still gets its new time, but no package is stamped.
    if (memo::MemoPackage* package = object->package()) layer.edits().stamp(*package);
    return true;
}

}  // namespace layer::object_properties
