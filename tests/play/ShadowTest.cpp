/*
 * Checks the shadow blob of a model: its size, its place, when it is hidden, and the ground level
 * that is measured along with it. The size rule is a static function tested alone. The other tests
 * place a model, run frames and then read the blob's transform or the game context's groundLevel.
 * A blob that must not show is moved away, not removed.
 */
#include "play/Shadow.h"

#include "model/ModelControl.h"
#include "play/PlayRig.h"

#include <gtest/gtest.h>

namespace rcsim::test {
namespace {

constexpr float kGround = -1.7f;  ///< m

TEST(Shadow, BlobShrinksWithHeightToATenth) {
    struct Row {
        float y;      ///< m, the model's world height
        float share;  ///< of the ground scale
    };
    const Row rows[] = {
        {-1, 1},                  // below 0 counts as 0
        {0, 1},       {5, 0.5f},  // half way up
        {9, 0.1f},                // the smallest size from 9 m up
        {9.5f, 0.1f}, {50, 0.1f},
    };
    // The share is 1 - y / 10, held between 0.1 and 1: at 5 m it gives 0.5, and at 9.5 m the 0.05
    // is raised to 0.1.
    for (const Row& row : rows) EXPECT_NEAR(Shadow::blobScale(0.15f, 10, row.y), 0.15f * row.share, 1e-6f) << row.y;
    EXPECT_NEAR(Shadow::blobScale(0.15f, 0, 3), 0.015f, 1e-6f);  // no height to shrink over
}

// A PlayRig with direct access to the blob. blob() dereferences the handle without a check, so
// call it only after addShadow() has run its frame with the blob's resource present.
struct ShadowRig : PlayRig {
    Shadow& addShadow() {
        Shadow& shadow = model().addComponent<Shadow>();
        frame();
        return shadow;
    }
    pf::Node& blob(const Shadow& shadow) { return *shadow.shadow.get(); }
};

TEST(Shadow, BlobLiesOnTheGroundUnderTheModel) {
    ShadowRig rig;
    rig.ground("GrassFloor", kGround);
    rig.model().setPosition({3, 5, -7});
    Shadow& shadow = rig.addShadow();
    ASSERT_TRUE(shadow.shadow);
    EXPECT_EQ(rig.blob(shadow).name(), "ModelShadow");
    // Overwrites the level with a wrong value, so that the check below proves the next frame
    // writes it again.
    rig.context().groundLevel = 0;
    rig.frame();
    const pf::Vec3 at = rig.blob(shadow).position();
    EXPECT_NEAR(at.x, 3, 1e-4f);
    EXPECT_NEAR(at.y, kGround + 0.01f, 1e-4f);
    EXPECT_NEAR(at.z, -7, 1e-4f);
    EXPECT_NEAR(rig.context().groundLevel, kGround, 1e-4f);
    EXPECT_NEAR(rig.blob(shadow).localScale().x, 0.15f * 0.5f, 1e-5f);  // 5 m up of 10
    EXPECT_EQ(rig.blob(shadow).localScale().y, 1);

    rig.model().setPosition({-20, 0.5f, 4});  // the blob follows in world coordinates
    rig.frame();
    EXPECT_NEAR(rig.blob(shadow).position().x, -20, 1e-4f);
    EXPECT_NEAR(rig.blob(shadow).position().z, 4, 1e-4f);
    // Half a metre of 10 m takes away a twentieth, which leaves 0.95 of the ground scale.
    EXPECT_NEAR(rig.blob(shadow).localScale().x, 0.15f * 0.95f, 1e-5f);
}

TEST(Shadow, WaterAndBoatsHideTheBlobButKeepTheGroundLevel) {
    struct Row {
        const char* ground;
        int kind;
    };
    const Row rows[] = {{"LakeWater", ModelControl::M_PLANE}, {"GrassFloor", ModelControl::M_BOAT}};
    for (const Row& row : rows) {
        ShadowRig rig;
        rig.ground(row.ground, -2);
        rig.context().mType = row.kind;
        rig.model().setPosition({1, 3, 1});
        Shadow& shadow = rig.addShadow();
        rig.frame();
        // Hiding and measuring are separate: the blob goes to the hidden height while groundLevel
        // still comes out as -2.
        EXPECT_EQ(rig.blob(shadow).position().y, Shadow::kHidden) << row.ground;
        EXPECT_NEAR(rig.context().groundLevel, -2, 1e-4f) << row.ground;
    }
}

TEST(Shadow, NothingBelowParksTheBlob) {
    ShadowRig rig;
    rig.ground("GrassFloor", kGround);
    rig.model().setPosition({0, -5, 0});  // under the ground: nothing below within 1000 m
    Shadow& shadow = rig.addShadow();
    rig.frame();
    EXPECT_EQ(rig.blob(shadow).position(), pf::Vec3(-1000, -1000, -1000));
}

TEST(Shadow, GroundOnOtherLayersIsNotSeen) {
    ShadowRig rig;
    // The floor lies below the model and well within reach, so its layer alone makes the blob park
    // as if nothing were there.
    rig.ground("GrassFloor", kGround).setLayer(ModelControl::LAYER_WATER_COLLIDER);
    rig.model().setPosition({0, 2, 0});
    Shadow& shadow = rig.addShadow();
    rig.frame();
    EXPECT_EQ(rig.blob(shadow).position(), pf::Vec3(-1000, -1000, -1000));
}

TEST(Shadow, WithoutTheResourceTheModelHasNoBlob) {
    pf::Engine engine;  // no resources at all
    pf::Node& model = engine.createNode("Model");
    Shadow& shadow = model.addComponent<Shadow>();
    engine.runFrames(2);
    EXPECT_FALSE(shadow.shadow);
    EXPECT_EQ(engine.find("ModelShadow"), nullptr);
}

}  // namespace
}  // namespace rcsim::test
