#pragma once

#include <cstdint>

namespace rcsim::platform {

/// Names a task started on the scheduler; stays unique for the engine's life.
struct TaskId {
    std::uint64_t value = 0;  ///< 0 = no task

    bool valid() const { return value != 0; }
    bool operator==(const TaskId&) const = default;
};

}  // namespace rcsim::platform
