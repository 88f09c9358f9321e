#pragma once
// An engine with a RenderWorld (the mesh readers need its shaders) and a
// scratch folder for model files.

#include "support/TempDir.h"

#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

namespace rcsim::test {

class SceneFixture : public ::testing::Test {
protected:
    SceneFixture() { engine.addModule<platform::RenderWorld>(); }

    static const platform::Mesh& meshOf(const platform::Node& node) {
        const auto* filter = node.getComponent<platform::MeshFilter>();
        EXPECT_NE(filter, nullptr) << node.name();
        return *filter->sharedMesh();
    }

    platform::Engine engine;
    TempDir dir;
};

}  // namespace rcsim::test
