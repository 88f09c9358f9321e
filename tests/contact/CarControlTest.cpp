#include "contact/CarControl.h"

#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

namespace rcsim {
namespace {

TEST(CarControl, KeepsItsSectionAndAWeakLinkToItsModel) {
    pf::Engine engine;
    pf::Node& model = engine.createNode("Model");
    auto& owner = model.addComponent<ModelControl>();
    pf::Node& holder = engine.createNode("holder");
    auto& car = holder.addComponent<CarControl>();
    EXPECT_EQ(car.pr(), nullptr);
    EXPECT_EQ(car.mctx(), nullptr);
    ParamsRecord section;
    car.setPr(&section);
    car.setMctx(&owner);
    EXPECT_EQ(car.pr(), &section);
    EXPECT_EQ(car.mctx(), &owner);
    engine.destroyImmediate(model);
    EXPECT_EQ(car.mctx(), nullptr);
}

}  // namespace
}  // namespace rcsim
