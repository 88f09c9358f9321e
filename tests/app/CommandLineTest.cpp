#include "CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using rcsim::app::parseCommandLine;

TEST(CommandLine, FlagsAreRead) {
    const auto result = parseCommandLine({"--app-id", "com.example.heli", "--data-dir", "/tmp/d", "--resources", "res",
                                          "--content-root", "http://127.0.0.1:8080", "--headless", "--frames", "120",
                                          "--seconds", "2.5", "--input-script", "keys.txt"},
                                         nullptr);
    ASSERT_TRUE(result.options) << result.error;
    const auto& o = *result.options;
    EXPECT_EQ(o.appId, "com.example.heli");
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.resourcesDir, "res");
    EXPECT_EQ(o.contentRoot, "http://127.0.0.1:8080");
    EXPECT_EQ(o.inputScript, "keys.txt");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_DOUBLE_EQ(*o.seconds, 2.5);
}

TEST(CommandLine, TheStartScreenTargetIsTheMainMenuUnlessPlayIsAsked) {
    EXPECT_EQ(parseCommandLine({}, nullptr).options->screen, "menu");
    EXPECT_EQ(parseCommandLine({"--screen", "play"}, nullptr).options->screen, "play");
    EXPECT_EQ(parseCommandLine({"--screen", "menu"}, nullptr).options->screen, "menu");
}

TEST(CommandLine, AppIdComesFromTheEnvironmentUnlessTheFlagIsGiven) {
    EXPECT_EQ(parseCommandLine({}, "env.id").options->appId, "env.id");
    EXPECT_EQ(parseCommandLine({"--app-id", "flag.id"}, "env.id").options->appId, "flag.id");
    EXPECT_EQ(parseCommandLine({}, nullptr).options->appId, "");
}

TEST(CommandLine, BadInputIsAClearError) {
    struct Row {
        std::vector<std::string> args;
        std::string errorPart;
    };
    const std::vector<Row> rows = {
        {{"--fly"}, "unknown option: --fly"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "-3"}, "--frames needs a whole number"},
        {{"--frames", "12x"}, "--frames needs a whole number"},
        {{"--seconds", "nan"}, "--seconds needs a number"},
        {{"--seconds", "-1"}, "--seconds needs a number"},
        {{"--screen", "credits"}, "--screen needs menu or play"},
        {{"--screen"}, "--screen needs a value"},
    };
    for (const Row& row : rows) {
        const auto result = parseCommandLine(row.args, nullptr);
        EXPECT_FALSE(result.options) << row.args[0];
        EXPECT_NE(result.error.find(row.errorPart), std::string::npos) << result.error;
    }
}
