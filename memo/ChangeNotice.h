#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace memo {

// Tells whoever shows memos that the memos under a store key changed, and numbers the
// versions of each key. Every change of a package (an edit, a merge, a received copy, an
// import, a deletion) bumps its key's generation; whoever keeps something derived from a
// package (tiles, a hit index, a status pane) notes the generation it was built from and
// rebuilds when the key's generation differs. Subscribers are told each bumped key once per
// delivery, after the change, never from inside it.
//
// Generations come from one counter, so a key never sees a generation again, also after its
// package left memory and came back. UI thread only.
class ChangeNotice {
public:
    using Generation = std::uint64_t;
    using Handler = std::function<void(const std::string& key)>;

    // Unsubscribes when it goes; may outlive the notice.
    class Subscription {
    public:
        Subscription() = default;
        ~Subscription() { reset(); }
        Subscription(Subscription&& other) noexcept = default;
        Subscription& operator=(Subscription&& other) noexcept {
            reset();
            handler_ = std::move(other.handler_);
            return *this;
        }
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        void reset();

    private:
        friend class ChangeNotice;
        explicit Subscription(std::weak_ptr<Handler> handler) : handler_(std::move(handler)) {}
        std::weak_ptr<Handler> handler_;
    };

    ChangeNotice() = default;
    ChangeNotice(const ChangeNotice&) = delete;
    ChangeNotice& operator=(const ChangeNotice&) = delete;

    [[nodiscard]] Subscription subscribe(Handler handler);
    // 0 for a key that never changed.
    Generation generation(std::string_view key) const;
    // A new generation for the key; with `tell`, subscribers hear of the key at the next
    // delivery (a package that only came back into memory needs no telling). Returns it.
    Generation bump(std::string_view key, bool tell);
    // Keys bumped with `tell` since the last delivery.
    bool pending() const { return !pending_.empty(); }
    // Tells every subscriber each pending key, in the order they were first bumped. A
    // subscriber added meanwhile hears of the next delivery; one removed hears nothing more.
    void deliver();

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
    };

    std::unordered_map<std::string, Generation, KeyHash, std::equal_to<>> generations_;
    Generation last_ = 0;
    std::vector<std::string> pending_;
    std::vector<std::shared_ptr<Handler>> handlers_;
};

}  // namespace memo
