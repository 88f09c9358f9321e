#include "platform/render/UiDrawList.h"

#include "platform/io/Log.h"
#include "platform/render/Texture2D.h"

#include <gtest/gtest.h>

namespace rcsim::test {
namespace {

const pf::Rect kFullUv(0, 0, 1, 1);
const pf::Rgba8 kWhite{255, 255, 255, 255};

TEST(UiDrawList, QuadsWithOneTextureShareABatch) {
    const auto texture = pf::Texture2D::create(4, 4);
    pf::UiDrawList list;
    list.reset(800, 600);
    list.addQuad({0, 0, 10, 10}, kFullUv, kWhite, texture);
    list.addQuad({20, 0, 10, 10}, kFullUv, kWhite, texture);
    ASSERT_EQ(list.batches().size(), 1u);
    EXPECT_EQ(list.batches()[0].texture, texture);
    EXPECT_EQ(list.batches()[0].firstIndex, 0u);
    EXPECT_EQ(list.batches()[0].indexCount, 12u);
    EXPECT_EQ(list.vertices().size(), 8u);
}

TEST(UiDrawList, ATextureChangeStartsANewBatchInDrawOrder) {
    const auto a = pf::Texture2D::create(4, 4);
    const auto b = pf::Texture2D::create(4, 4);
    pf::UiDrawList list;
    list.reset(800, 600);
    list.addQuad({0, 0, 10, 10}, kFullUv, kWhite, a);
    list.addQuad({0, 0, 10, 10}, kFullUv, kWhite, b);
    list.addQuad({0, 0, 10, 10}, kFullUv, kWhite, a);  // over b, so it cannot join the first batch
    list.addQuad({0, 0, 10, 10}, kFullUv, kWhite, nullptr);
    ASSERT_EQ(list.batches().size(), 4u);
    EXPECT_EQ(list.batches()[1].texture, b);
    EXPECT_EQ(list.batches()[2].firstIndex, 12u);
    EXPECT_EQ(list.batches()[3].texture, nullptr);
}

TEST(UiDrawList, AQuadHasItsCornersUvsAndColour) {
    pf::UiDrawList list;
    list.reset(800, 600);
    const pf::Rgba8 red{255, 0, 0, 128};
    list.addQuad({10, 20, 30, 40}, {0.25f, 0.5f, 0.5f, 0.25f}, red, nullptr);
    list.addQuad({0, 0, 0, 10}, kFullUv, red, nullptr);  // no area: skipped
    ASSERT_EQ(list.vertices().size(), 4u);
    const auto v = list.vertices();
    EXPECT_EQ(v[0].position, pf::Vec2(10, 20));
    EXPECT_EQ(v[2].position, pf::Vec2(40, 60));
    EXPECT_EQ(v[0].uv, pf::Vec2(0.25f, 0.5f));
    EXPECT_EQ(v[2].uv, pf::Vec2(0.75f, 0.75f));
    EXPECT_EQ(v[1].color, red);
    // Two triangles covering the quad.
    const auto i = list.indices();
    ASSERT_EQ(i.size(), 6u);
    EXPECT_EQ((std::vector<std::uint32_t>(i.begin(), i.end())), (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));

    list.reset(1024, 768);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(list.batches().empty());
    EXPECT_EQ(list.screenWidth(), 1024);
}

}  // namespace
}  // namespace rcsim::test
