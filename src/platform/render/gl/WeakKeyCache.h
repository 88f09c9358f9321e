#pragma once
// GPU-side records keyed by the CPU object they mirror (mesh, texture,
// render target, shader), held weakly: the cache never keeps an object
// alive, and sweep() drops the records of objects that are gone. An address
// reused by a new object is told apart by its expired weak pointer, so the
// record is then rebuilt, not mistaken for the old object's. Looking up a
// known object allocates nothing.

#include <memory>
#include <unordered_map>

namespace rcsim::platform {

template <class T, class Entry>
class WeakKeyCache {
public:
    /// The record of object (not null); created is true when it is new or was a dead object's, so the
    /// caller fills it from scratch (GL names already in it may be reused).
    Entry& find(const std::shared_ptr<T>& object, bool& created) {
        auto [it, inserted] = slots_.try_emplace(object.get());
        Slot& slot = it->second;
        created = inserted || slot.owner.expired();
        if (created) slot.owner = object;
        return slot.entry;
    }

    /// The record of object when there is one for it, else null.
    Entry* peek(const std::shared_ptr<T>& object) {
        const auto it = slots_.find(object.get());
        if (it == slots_.end() || it->second.owner.expired()) return nullptr;
        return &it->second.entry;
    }

    /// Calls release(entry) for, and forgets, every record whose object is gone.
    template <class Release>
    void sweep(Release release) {
        for (auto it = slots_.begin(); it != slots_.end();) {
            if (it->second.owner.expired()) {
                release(it->second.entry);
                it = slots_.erase(it);
            } else {
                ++it;
            }
        }
    }

    /// Calls release(entry) for every record and forgets them all.
    template <class Release>
    void clear(Release release) {
        for (auto& [key, slot] : slots_) release(slot.entry);
        slots_.clear();
    }

    std::size_t size() const { return slots_.size(); }

private:
    struct Slot {
        std::weak_ptr<T> owner;
        Entry entry{};
    };
    std::unordered_map<const T*, Slot> slots_;
};

}  // namespace rcsim::platform
