#pragma once
// Slot table behind Handle<T>: an index plus a generation per live object.
// Releasing a slot bumps its generation, so every handle to the old object
// reads null from then on; freed slots are reused.

#include <cstdint>
#include <vector>

namespace rcsim::platform {

class SceneObject;

class ObjectRegistry {
public:
    struct Id {
        std::uint32_t index = 0;
        std::uint32_t generation = 0;
    };

    Id add(SceneObject& object);
    /// Frees the slot; handles holding its old generation read null afterwards.
    void release(std::uint32_t index);

    SceneObject* get(std::uint32_t index, std::uint32_t generation) const {
        if (index >= slots_.size()) return nullptr;
        const Slot& slot = slots_[index];
        return slot.generation == generation ? slot.object : nullptr;
    }
    std::uint32_t generation(std::uint32_t index) const { return index < slots_.size() ? slots_[index].generation : 0; }
    /// Number of objects currently registered.
    std::size_t liveCount() const { return liveCount_; }

private:
    struct Slot {
        SceneObject* object = nullptr;
        std::uint32_t generation = 1;  ///< never 0, so a zeroed Id matches nothing
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::size_t liveCount_ = 0;
};

}  // namespace rcsim::platform
