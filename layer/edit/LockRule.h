#pragma once

#include <string_view>

#include "memo/MemoObject.h"

namespace layer {

// Shown (UTF-8, in a message box) when a cut or delete meets an object its author locked.
inline constexpr char kLockedObjectMessage[] = "このオブジェクトは作成者によってロックされているので削除できません。";

// Whether the user may edit the object: it is not locked, or the user made it. Locked
// objects of others cannot be bound to an option panel, erased, moved, cut or deleted.
// `user_name` is Shift_JIS, as owners are stored.
inline bool may_edit(const memo::MemoObject& object, std::string_view user_name) {
    return !object.locked() || object.owner() == user_name;
}

// What a cut or delete of the object tells the user: the lock message when the user may not
// edit it, else null (go ahead).
inline const char* deletion_refusal(const memo::MemoObject& object, std::string_view user_name) {
    return may_edit(object, user_name) ? nullptr : kLockedObjectMessage;
}

}  // namespace layer
