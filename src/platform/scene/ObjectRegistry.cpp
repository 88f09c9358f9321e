/*
 * Hands out table slots to live objects, reusing the most recently freed index before growing the
 * table.
 */
#include "platform/scene/ObjectRegistry.h"

#include "platform/Assert.h"

namespace rcsim::platform {

ObjectRegistry::Id ObjectRegistry::add(SceneObject& object) {
    std::uint32_t index = 0;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.object = &object;
    ++liveCount_;
    return {index, slot.generation};
}

void ObjectRegistry::release(std::uint32_t index) {
    RCSIM_ASSERT(index < slots_.size() && slots_[index].object != nullptr);
    Slot& slot = slots_[index];
    slot.object = nullptr;
    // After 4294967295 the counter wraps to 0, which is skipped because a default Id has
    // generation 0 and must match no slot.
    if (++slot.generation == 0) slot.generation = 1;
    freeSlots_.push_back(index);
    --liveCount_;
}

}  // namespace rcsim::platform
