/*
 * Checks that PartData::loadData fills its fields by position from one record line, and that a
 * value which is absent or does not parse leaves that field at its default without raising an
 * error.
 */
#include "modelfiles/PartData.h"

#include "modelfiles/ParamsRecord.h"

#include <gtest/gtest.h>

namespace rcsim {
namespace {

TEST(PartData, ReadsEveryValueAndKeepsDefaultsForMissingOnes) {
    ParamsRecord record;
    record.ht["breakPart0"] = {"wingL", "1", "20", "15", "30", "200", "2.5", "3", "4", "5", "aileronL"};
    record.ht["breakPart1"] = {"tail", "10", "x"};  // an unparsable and then missing values
    PartData full;
    full.loadData("breakPart0", record);
    EXPECT_EQ(full.bpn, "breakPart0");
    EXPECT_EQ(full.partName, "wingL");
    EXPECT_EQ(full.pType, 1.0f);
    EXPECT_EQ(full.horizontalSpeed, 20.0f);
    EXPECT_EQ(full.verticalSpeed, 15.0f);
    EXPECT_EQ(full.crashSpeed, 30.0f);
    EXPECT_EQ(full.breakForce, 200.0f);
    EXPECT_EQ(full.pMass, 2.5f);
    EXPECT_EQ(full.partNum, 3.0f);
    EXPECT_EQ(full.childPartNum1, 4.0f);
    EXPECT_EQ(full.childPartNum2, 5.0f);
    EXPECT_EQ(full.getLiftSurfName(), "aileronL");

    // Value 2 does not parse and the line ends there, so crashSpeed (value 4) and pMass (value 6)
    // are simply missing; both cases must give defaults, while the valid pType before them is
    // kept.
    PartData partial;
    partial.loadData("breakPart1", record);
    EXPECT_EQ(partial.pType, 10.0f);
    EXPECT_EQ(partial.horizontalSpeed, 1000.0f);
    EXPECT_EQ(partial.crashSpeed, 1000.0f);
    EXPECT_EQ(partial.pMass, 1.0f);
    EXPECT_EQ(partial.getLiftSurfName(), "");

    PartData absent;
    absent.loadData("breakPart9", record);
    EXPECT_EQ(absent.partName, "noname");
}

}  // namespace
}  // namespace rcsim
