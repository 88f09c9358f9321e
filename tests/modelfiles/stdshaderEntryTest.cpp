/*
 * Checks how the two entry types match object names and what their print() writes to the log. The
 * tests fill the fields directly, so no parsing is involved.
 */
#include "modelfiles/materialEntry.h"
#include "modelfiles/stdshaderEntry.h"

#include "platform/io/Log.h"

#include <gtest/gtest.h>

namespace rcsim {
namespace {

TEST(stdshaderEntry, StarMatchesOnlyWhenMetFirst) {
    stdshaderEntry entry;
    entry.objNames = {"*", "wing"};
    EXPECT_TRUE(entry.hasName("wing"));
    EXPECT_TRUE(entry.all);
    // The name is found before the star is reached, so hasName() returns true with all still
    // false.
    entry.objNames = {"wing", "*"};
    EXPECT_TRUE(entry.hasName("wing"));
    EXPECT_FALSE(entry.all);  // cleared on every call
    entry.objNames = {"tail"};
    EXPECT_FALSE(entry.hasName("wing"));
}

TEST(stdshaderEntry, PrintsBlueBeforeGreen) {
    stdshaderEntry entry;
    entry.metallic = 0.25f;
    entry.c = pf::Color(0.1f, 0.2f, 0.3f, 0.4f);
    entry.objNames = {"a", "b"};
    pf::LogCapture log;
    entry.print();
    // The 0.5 comes from a field left at its default.
    EXPECT_TRUE(log.contains("stdshader 0.25 0.5 0.1 0.3 0.2 0.4  a b"));
}

TEST(materialEntry, MatchesExactNamesOnly) {
    materialEntry entry;
    entry.name = "chrome";
    entry.objNames = {"wheel", "spinner"};
    EXPECT_TRUE(entry.hasName("wheel"));
    EXPECT_FALSE(entry.hasName("whee"));
    pf::LogCapture log;
    entry.print();
    EXPECT_TRUE(log.contains("matertial chrome wheel spinner"));
}

}  // namespace
}  // namespace rcsim
