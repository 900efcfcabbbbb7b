#pragma once

#include <cstdint>
#include <string>

#include "layer/edit/ObjectRef.h"
#include "memo/Clock.h"
#include "memo/MemoObject.h"

namespace layer {

class PageLayer;

// What the properties dialog of an object shows and the one thing it changes, the lock.
namespace object_properties {

// "Stroke", "TextBox", "Stamp", "Photo", "Primitive", "Effect", else "Unknown".
const char* type_name(std::uint32_t type_id);
// The update time in local time as year/month/day ("%d/%d/%d").
std::string date_text(memo::Time time);
// Only the author may lock or unlock: the configured user name (Shift_JIS) equals the owner.
bool may_change_lock(const memo::MemoObject& object, const std::string& user_name);

// Sets the object's lock. A change of the lock is a change of the object: it and its package
// are dated now and the package is marked modified, so that the next share round trip sends
// the new lock instead of taking the server's back. No undo record is made. False when the
// object is gone, the user may not change its lock, or the lock is already so.
bool set_lock(PageLayer& layer, const ObjectRef& object, bool locked);

}  // namespace object_properties

}  // namespace layer
