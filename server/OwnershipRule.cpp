/*
 * Judges a user's change by matching the result's objects to the stored ones by id. Each match is
 * erased from a map of stored objects, so whatever is left after the pass is an object the commit
 * removes, checked as a removal. A delete is judged by scanning the stored objects alone.
 */
#include "server/OwnershipRule.h"

#include <unordered_map>

#include "foundation/stream/MemoryStream.h"
#include "memo/MemoPackage.h"

namespace server {

namespace {

// Serialises an object into memory so two objects compare byte for byte, which covers every field
// the object writes, its lock included.
std::string bytes_of(const memo::MemoObject& object) {
    tarn::MemoryStream out;
    object.write(out);
    return std::string(out.bytes());
}

}  // namespace

std::optional<std::string> OwnershipRule::commit_refusal(const memo::MemoPackage* stored,
                                                         const memo::MemoPackage& result) const {
    // Keyed by id. A null stored package leaves it empty, so every object in the result counts as
    // new and must have the user as owner.
    std::unordered_map<memo::ObjectId, const memo::MemoObject*, memo::ObjectIdHash> before;
    if (stored != nullptr)
        for (std::size_t i = 0; i < stored->object_count(); ++i)
            before.emplace(stored->object_at(i)->id(), stored->object_at(i));
    for (std::size_t i = 0; i < result.object_count(); ++i) {
        const memo::MemoObject& object = *result.object_at(i);
        auto found = before.find(object.id());
        if (found == before.end()) {
            if (object.owner() != user_) return "a new object must have the user as its author";
            continue;
        }
        const memo::MemoObject& old = *found->second;
        // Erasing the match leaves in `before` only the objects the result lacks. A second object
        // in the result with the same id then finds nothing and is judged as new.
        before.erase(found);
        if (object.owner() != old.owner()) return "an object's author may not change";
        // The user's own objects may change in any way, lock included.
        if (old.owner() == user_) continue;
        if (old.locked()) {
            if (bytes_of(object) != bytes_of(old)) return "another author's locked object may not change";
        } else if (object.locked()) {
            return "another author's object may not be locked";
        }
    }
    for (const auto& [id, old] : before)
        if (old->owner() != user_ && old->locked())
            return "another author's locked object may not be removed";
    return std::nullopt;
}

std::optional<std::string> OwnershipRule::delete_refusal(const memo::MemoPackage& stored) const {
    for (std::size_t i = 0; i < stored.object_count(); ++i) {
        const memo::MemoObject& object = *stored.object_at(i);
        if (object.owner() != user_ && object.locked())
            return "the page holds another author's locked object";
    }
    return std::nullopt;
}

}  // namespace server
