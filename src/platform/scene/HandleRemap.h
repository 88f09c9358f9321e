#pragma once
// The original → copy map of one Engine::instantiate. A cloned component hands
// its handle fields to it in Component::remapHandles, listing them once:
//
//   void remapHandles(HandleRemap& remap) override { remap(target, wheels, body); }
//
// A handle to an object inside the cloned sub-tree then refers to that object's
// copy; one to an object outside stays as it is; one to an object inside that
// was not copied (its clone() failed) reads null. Fields may be Handle<T>, or
// std::vector, std::array or std::optional of them (nested too).

#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"

#include <array>
#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

namespace rcsim::platform {

class HandleRemap {
public:
    /// Handles to original refer to copy from now on (null: original was not copied).
    void add(const SceneObject& original, SceneObject* copy) { copies_[&original] = copy; }

    template <class... Fields>
    void operator()(Fields&... fields) const {
        (remap(fields), ...);
    }

private:
    template <class T>
    void remap(Handle<T>& handle) const {
        const T* object = handle.get();
        if (object == nullptr) return;
        const auto found = copies_.find(static_cast<const SceneObject*>(object));
        if (found == copies_.end()) return;
        handle = Handle<T>(dynamic_cast<T*>(found->second));
    }
    template <class T>
    void remap(std::vector<T>& fields) const {
        for (T& field : fields) remap(field);
    }
    template <class T, std::size_t N>
    void remap(std::array<T, N>& fields) const {
        for (T& field : fields) remap(field);
    }
    template <class T>
    void remap(std::optional<T>& field) const {
        if (field) remap(*field);
    }

    std::unordered_map<const SceneObject*, SceneObject*> copies_;
};

}  // namespace rcsim::platform
