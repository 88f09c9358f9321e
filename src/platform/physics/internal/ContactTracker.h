#pragma once
// The touching collider pairs from one step to the next, and the callbacks that
// follow: enter for a new pair, stay for one still touching, exit for one that
// parted or lost a collider. Pairs are kept sorted by key (the two collider ids),
// their contact points in one buffer per step; nothing allocates once the
// buffers have grown to the scene.

#include "platform/physics/Collision.h"

#include <cstdint>
#include <vector>

namespace rcsim::platform {
class Collider;
class Engine;
}  // namespace rcsim::platform

namespace rcsim::platform::detail {

class ContactTracker {
public:
    /// Forgets the points of the last step.
    void beginStep();
    /// One contact point, seen from `self` (normal from other towards self, relative velocity of other
    /// relative to self).
    void add(Collider& self, Collider& other, bool trigger, const ContactPoint& point, const Vec3& relativeVelocity);
    /// Turns this step's points into pairs and calls the callbacks.
    void deliver(Engine& engine);
    /// Ends every pair of collider (exit callbacks for those that had entered) and wakes the bodies it
    /// touched.
    void endCollider(Engine& engine, const Collider& collider);

private:
    enum class State : std::uint8_t { New, Active, Ended };
    enum class Event : std::uint8_t { Enter, Stay, Exit };

    struct Record {
        std::uint64_t key;
        std::uint32_t sequence;
        Collider* a;  ///< lower id
        Collider* b;
        bool trigger;
        ContactPoint point;  ///< seen from a
        Vec3 relativeVelocity;
    };
    struct Pair {
        std::uint64_t key;
        Collider* a;
        Collider* b;
        bool trigger;
        State state;
        bool seen;
        std::uint32_t first;
        std::uint32_t count;
        Vec3 relativeVelocity;  ///< seen from a
    };

    void mergeRecords();
    Pair* findSorted(std::uint64_t key);
    void send(Engine& engine, Pair& pair, Event event);
    void sendSide(Engine& engine, Pair& pair, Event event, bool fromA);
    static bool frozen(const Pair& pair);

    std::vector<Record> records_;
    std::vector<ContactPoint> points_;   ///< this step's points, grouped by pair, seen from a
    std::vector<ContactPoint> flipped_;  ///< one pair's points seen from b, during its delivery
    std::vector<Pair> pairs_;
    std::size_t sortedCount_ = 0;
};

}  // namespace rcsim::platform::detail
