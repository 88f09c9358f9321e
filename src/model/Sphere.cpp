/*
 * Ages the ball every frame and counts its collisions; the node is destroyed from update, not from
 * the collision callback.
 */
#include "model/Sphere.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

#include <string_view>

namespace rcsim {

namespace {

constexpr std::string_view kCopyName = "Sphere(Clone)";

}  // namespace

void Sphere::start() {
    hit = 0;
}

void Sphere::update() {
    time += engine().time().deltaTime();
    // Both limits are exclusive: with maxHit 3, the ball outlives three counted hits and goes at
    // the update after the fourth.
    if (time > maxTime || hit > maxHit) engine().destroy(node());
}

void Sphere::onCollisionEnter(const pf::Collision& collision) {
    if (collision.contacts.empty()) return;
    const pf::Collider* own = collision.contacts.front().thisCollider;
    if (own != nullptr && own->node().name() == kCopyName) hit += 1;
}

}  // namespace rcsim
