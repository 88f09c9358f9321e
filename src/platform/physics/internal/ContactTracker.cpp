/*
 * Turns the contact points of one step into enter, stay and exit callbacks for pairs of colliders.
 * A step runs beginStep, then add for each point, then deliver, which groups the records by pair,
 * compares them with the pairs kept from earlier steps and calls the receivers on both sides.
 * Pairs live on between steps in a list searched by key, while contact points last only until the
 * next merge. endCollider can cut pairs short at other times, even from inside a callback, so it
 * marks them and leaves removal to deliver.
 */
#include "platform/physics/internal/ContactTracker.h"

#include "platform/physics/internal/Access.h"
#include "platform/scene/Engine.h"

#include <algorithm>

namespace rcsim::platform::detail {

namespace {

// The first id fills the high half: 2 and 5 give 0x0000000200000005. Callers pass the smaller id
// first, so both orders of a pair share one key.
std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
    return (std::uint64_t{a} << 32) | b;
}

// A collider without a body is static scenery and counts as not awake.
bool isAwake(const Collider& collider) {
    const RigidBody* owner = Access::state(collider).owner;
    return owner != nullptr && Access::state(*owner).body->isActive();
}

// A sleeping body would stay where it is after losing its support, so it is activated by force;
// kinematic bodies are left alone.
void wake(const Collider& collider) {
    RigidBody* owner = Access::state(collider).owner;
    if (owner != nullptr && !owner->isKinematic()) Access::state(*owner).body->activate(true);
}

}  // namespace

void ContactTracker::beginStep() {
    records_.clear();
}

// Stores the contact as seen from the collider with the smaller id. With self 7 and other 3, side
// a becomes 3, and the normal, the collider pointers and the relative velocity are all reversed to
// match.
void ContactTracker::add(Collider& self, Collider& other, bool trigger, const ContactPoint& point,
                         const Vec3& relativeVelocity) {
    const std::uint32_t selfId = Access::state(self).id;
    const std::uint32_t otherId = Access::state(other).id;
    const auto sequence = static_cast<std::uint32_t>(records_.size());
    if (selfId < otherId) {
        records_.push_back({pairKey(selfId, otherId), sequence, &self, &other, trigger, point, relativeVelocity});
        return;
    }
    ContactPoint seenFromOther = point;
    seenFromOther.normal = -point.normal;
    seenFromOther.thisCollider = &other;
    seenFromOther.otherCollider = &self;
    records_.push_back({pairKey(otherId, selfId), sequence, &other, &self, trigger, seenFromOther, -relativeVelocity});
}

// Searches only the first sortedCount_ entries, since pairs appended during a merge are out of
// order. lower_bound may stop at a larger key, hence the equality test.
ContactTracker::Pair* ContactTracker::findSorted(std::uint64_t key) {
    const auto end = pairs_.begin() + static_cast<std::ptrdiff_t>(sortedCount_);
    const auto found =
        std::lower_bound(pairs_.begin(), end, key, [](const Pair& pair, std::uint64_t k) { return pair.key < k; });
    return found != end && found->key == key ? &*found : nullptr;
}

void ContactTracker::mergeRecords() {
    // std::sort is not stable, so the sequence number keeps points of one pair in arrival order;
    // the earliest supplies the pair's trigger flag and velocity.
    std::sort(records_.begin(), records_.end(), [](const Record& l, const Record& r) {
        return l.key != r.key ? l.key < r.key : l.sequence < r.sequence;
    });
    points_.clear();
    for (Pair& pair : pairs_) pair.seen = false;
    sortedCount_ = pairs_.size();
    for (std::size_t i = 0; i < records_.size();) {
        const Record& first = records_[i];
        const auto start = static_cast<std::uint32_t>(points_.size());
        std::size_t j = i;
        // Equal keys are adjacent after the sort, so a pair's points form one run in points_,
        // described by a start and a count.
        for (; j < records_.size() && records_[j].key == first.key; ++j) points_.push_back(records_[j].point);
        Pair* pair = findSorted(first.key);
        // An ended pair is not revived: renewed contact gets a New entry and therefore another
        // enter.
        if (pair == nullptr || pair->state == State::Ended) {
            if (pair != nullptr) pair->key = ~std::uint64_t{0};  // superseded; dropped below
            pairs_.push_back({first.key, first.a, first.b, first.trigger, State::New, true, start, 0, {}});
            pair = &pairs_.back();
        }
        pair->seen = true;
        pair->trigger = first.trigger;
        pair->first = start;
        pair->count = static_cast<std::uint32_t>(j - i);
        pair->relativeVelocity = first.relativeVelocity;
        i = j;
    }
}

// Asked only about pairs without a record this step. A box asleep on static ground gets neither
// stay nor exit; once awake and still without contact, it gets the exit.
bool ContactTracker::frozen(const Pair& pair) {
    // Bullet does not test two sleeping or static sides again: their pair lasts as it was.
    return !isAwake(*pair.a) && !isAwake(*pair.b);
}

void ContactTracker::deliver(Engine& engine) {
    mergeRecords();
    // By index and without growing the list: callbacks may end pairs (endCollider), never add them.
    const std::size_t count = pairs_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Pair& pair = pairs_[i];
        if (pair.state == State::Ended) continue;
        if (pair.state == State::New) {
            // Set before sending, so that endCollider called from an enter callback finds the pair
            // Active and still sends its exit.
            pair.state = State::Active;
            send(engine, pair, Event::Enter);
        } else if (pair.seen) {
            send(engine, pair, Event::Stay);
        } else if (!frozen(pair)) {
            // Marked first so that endCollider called from an exit callback skips this pair and no
            // second exit follows.
            pair.state = State::Ended;
            send(engine, pair, Event::Exit);
        }
    }
    std::erase_if(pairs_, [](const Pair& pair) { return pair.state == State::Ended || pair.key == ~std::uint64_t{0}; });
    // New pairs were appended at the end; the next merge needs the whole list in key order for its
    // binary search.
    std::sort(pairs_.begin(), pairs_.end(), [](const Pair& l, const Pair& r) { return l.key < r.key; });
    sortedCount_ = pairs_.size();
}

// The collider must still be alive and attached to its owner here, because the exit reads its
// node, its receivers and its body. Entries are not erased, as deliver may be holding a reference
// to one.
void ContactTracker::endCollider(Engine& engine, const Collider& collider) {
    for (std::size_t i = 0; i < pairs_.size(); ++i) {
        Pair& pair = pairs_[i];
        if (pair.state == State::Ended || (pair.a != &collider && pair.b != &collider)) continue;
        wake(pair.a == &collider ? *pair.b : *pair.a);
        // A pair still New has had no enter, so it ends silently.
        const bool entered = pair.state == State::Active;
        pair.state = State::Ended;
        pair.count = 0;
        if (entered) send(engine, pair, Event::Exit);
    }
}

void ContactTracker::send(Engine& engine, Pair& pair, Event event) {
    sendSide(engine, pair, event, true);
    // An enter or stay stops when a callback ended the pair; an exit reaches both sides.
    if (event != Event::Exit && pair.state == State::Ended) return;
    sendSide(engine, pair, event, false);
}

// Calls the receivers at the collider's own node, then those at its body's node, with the
// collision described from the chosen side.
void ContactTracker::sendSide(Engine& engine, Pair& pair, Event event, bool fromA) {
    Collider& self = fromA ? *pair.a : *pair.b;
    Collider& other = fromA ? *pair.b : *pair.a;
    RigidBody* selfBody = Access::state(self).owner;
    const auto deliverTo = [&](ReceiverList& receivers, Node& node) {
        if (pair.trigger) {
            const Hook hook = event == Event::Enter  ? Hook::TriggerEnter
                              : event == Event::Stay ? Hook::TriggerStay
                                                     : Hook::TriggerExit;
            receivers.forEach(node, [&](Component& component) {
                // Checked before each component, since the previous one may have ended the pair.
                if (event != Event::Exit && pair.state == State::Ended) return;
                engine.invokeHook(component, hook, [&] {
                    if (event == Event::Enter)
                        component.onTriggerEnter(other);
                    else if (event == Event::Stay)
                        component.onTriggerStay(other);
                    else
                        component.onTriggerExit(other);
                });
            });
            return;
        }
        Collision collision;
        collision.thisCollider = &self;
        collision.collider = &other;
        collision.node = &other.node();
        collision.rigidbody = Access::state(other).owner;
        collision.relativeVelocity = fromA ? pair.relativeVelocity : -pair.relativeVelocity;
        // An exit carries no contacts: the stored range of a pair not seen this step refers to
        // points already cleared.
        if (event != Event::Exit && pair.count > 0) {
            const ContactPoint* first = points_.data() + pair.first;
            if (fromA) {
                collision.contacts = {first, pair.count};
            } else {
                // Stored points face side a, so side b gets a reversed copy and the originals stay
                // intact.
                flipped_.assign(first, first + pair.count);
                for (ContactPoint& point : flipped_) {
                    point.normal = -point.normal;
                    std::swap(point.thisCollider, point.otherCollider);
                }
                collision.contacts = flipped_;
            }
        }
        const Hook hook = event == Event::Enter  ? Hook::CollisionEnter
                          : event == Event::Stay ? Hook::CollisionStay
                                                 : Hook::CollisionExit;
        receivers.forEach(node, [&](Component& component) {
            if (event != Event::Exit && pair.state == State::Ended) return;
            engine.invokeHook(component, hook, [&] {
                if (event == Event::Enter)
                    component.onCollisionEnter(collision);
                else if (event == Event::Stay)
                    component.onCollisionStay(collision);
                else
                    component.onCollisionExit(collision);
            });
        });
    };
    deliverTo(Access::state(self).receivers, self.node());
    // When collider and body share a node, a second delivery would call the same components twice.
    if (selfBody != nullptr && &selfBody->node() != &self.node())
        deliverTo(Access::state(*selfBody).receivers, selfBody->node());
}

}  // namespace rcsim::platform::detail
