#include "modelfiles/ParamsRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rcsim {
namespace {

ParamsRecord recordWith(std::vector<std::pair<std::string, std::vector<std::string>>> lines) {
    ParamsRecord record;
    for (auto& [key, values] : lines) record.ht[key] = values;
    return record;
}

TEST(ParamsRecord, NumbersWithAndWithoutDefault) {
    const ParamsRecord record = recordWith(
        {{"two", {"1.5", "2"}}, {"missing", {"-99999"}}, {"bad", {"x1"}}, {"nan", {"nan"}}, {"comma", {"0,5"}}});
    struct Row {
        const char* key;
        int ind;
        float expected;
    };
    const std::vector<Row> rows = {
        {"two", 0, 1.5f},                  // first value
        {"two", 1, 2.0f},                  // second value
        {"two", 3, ParamsRecord::P_ERR},   // index past the values: no clamping
        {"two", -1, ParamsRecord::P_ERR},  // negative index
        {"absent", 0, ParamsRecord::P_ERR},
        {"bad", 0, ParamsRecord::P_ERR},    // does not parse
        {"nan", 0, ParamsRecord::P_ERR},    // not finite: never reaches the physics
        {"comma", 0, ParamsRecord::P_ERR},  // locale-independent: ',' is no decimal point
    };
    for (const Row& row : rows) EXPECT_EQ(record.getParamNum(row.key, row.ind), row.expected) << row.key;

    EXPECT_EQ(record.getParamNum(5.0f, "missing"), 5.0f);  // a written -99999 reads as missing
    EXPECT_EQ(record.getParamNum(5.0f, "two"), 1.5f);
    EXPECT_EQ(record.getParamNum(7.0f, "two", 3), 7.0f);
    EXPECT_EQ(record.getParamNum(7.0f, "bad", 0), 7.0f);
}

TEST(ParamsRecord, VectorsTakeTheClampedTriple) {
    const ParamsRecord record =
        recordWith({{"seven", {"1", "2", "3", "4", "5", "6", "7"}}, {"pair", {"1", "2"}}, {"broken", {"1", "y", "3"}}});
    const pf::Vec3 d(9.0f, 9.0f, 9.0f);
    struct Row {
        const char* key;
        int ind;
        pf::Vec3 expected;
    };
    const std::vector<Row> rows = {
        {"seven", 0, {1, 2, 3}},  // first triple
        {"seven", 5, {4, 5, 6}},  // past the last whole triple: the last one; value 7 ignored
        {"pair", 0, d},           // fewer than three values
        {"absent", 0, d},         // absent key: the default
        {"broken", 0, d},         // a value that does not parse
        {"seven", -1, d},         // negative index
    };
    for (const Row& row : rows) {
        const pf::Vec3 v = record.getParamVect(d, row.key, row.ind);
        EXPECT_EQ(v.x, row.expected.x) << row.key << " " << row.ind;
        EXPECT_EQ(v.y, row.expected.y) << row.key << " " << row.ind;
        EXPECT_EQ(v.z, row.expected.z) << row.key << " " << row.ind;
    }
}

TEST(ParamsRecord, TextValues) {
    const ParamsRecord record = recordWith({{"name", {"wing", "left"}}});
    EXPECT_EQ(record.getParamVal("name", 1), "left");
    EXPECT_EQ(record.getParamVal("name", 2), std::nullopt);  // no clamping
    EXPECT_EQ(record.getParamVal("absent", 0), std::nullopt);
    EXPECT_EQ(record.getParamVal("fallback", "absent"), "fallback");
    EXPECT_EQ(record.getParamVal("fallback", "name"), "wing");
    EXPECT_EQ(record.getParamVal("fallback", "name", 5), "fallback");
}

TEST(ParamsRecord, OpenAgainOnceEveryStepScopeHasEnded) {
    const ParamsRecord record = recordWith({{"mass", {"2"}}});
    {
        const ParamsRecord::StepScope outer(&record);
        const ParamsRecord::StepScope inner(&record);  // one record stepped by two parts (gear legs share one)
        const ParamsRecord::StepScope none(nullptr);   // a part without a section
    }
    EXPECT_EQ(record.getParamNum(0.0f, "mass"), 2.0f);
}

#if defined(RCSIM_ASSERTS)
TEST(ParamsRecordDeathTest, ALookUpWhileAnyStepScopeLivesAsserts) {
    const ParamsRecord record = recordWith({{"mass", {"2"}}});
    const ParamsRecord::StepScope outer(&record);
    { const ParamsRecord::StepScope inner(&record); }
    EXPECT_DEATH((void)record.getParamNum(0.0f, "mass"), "stepDepth_ == 0");  // the outer step still runs
    EXPECT_DEATH((void)record.getParamVal("", "mass"), "stepDepth_ == 0");
}
#endif

}  // namespace
}  // namespace rcsim
