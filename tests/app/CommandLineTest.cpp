/*
 * Feeds literal argument lists to parseCommandLine and checks the result, which carries either a
 * set of options or an error text. The environment's application id goes in as the second
 * argument, so the tests need not set a variable, and null stands for no such value. Accepted
 * input is compared field by field; rejected input must leave the options empty and name the
 * offending flag in the error.
 */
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
    // Stops the test here on failure, because the next line dereferences options; the parser's own
    // error becomes the failure message.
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
    // An absent --model gives an empty string, whereas an explicit empty value is an error, as the
    // table of bad input below shows.
    EXPECT_EQ(parseCommandLine({}, nullptr).options->model, "");
    EXPECT_EQ(parseCommandLine({"--model", "heli1"}, nullptr).options->model, "heli1");
}

TEST(CommandLine, AppIdComesFromTheEnvironmentUnlessTheFlagIsGiven) {
    EXPECT_EQ(parseCommandLine({}, "env.id").options->appId, "env.id");
    // With both given the flag wins: "flag.id" replaces "env.id". With neither, the id stays empty
    // and parsing still succeeds.
    EXPECT_EQ(parseCommandLine({"--app-id", "flag.id"}, "env.id").options->appId, "flag.id");
    EXPECT_EQ(parseCommandLine({}, nullptr).options->appId, "");
}

TEST(CommandLine, ContentRootTakesHttpAndHttpsAddresses) {
    for (const std::string root : {"http://127.0.0.1:8000", "https://content.example.org/rcsim", "http://h"}) {
        const auto result = parseCommandLine({"--content-root", root}, nullptr);
        ASSERT_TRUE(result.options) << result.error;
        // The address must come back unchanged, with no slash added or path cut off, even for the
        // one-letter host.
        EXPECT_EQ(result.options->contentRoot, root);
    }
}

TEST(CommandLine, BadInputIsAClearError) {
    struct Row {
        std::vector<std::string> args;
        // Only a fragment of the message, so a row may leave out its ending.
        std::string errorPart;
    };
    // Each row breaks one rule. "-3" must be taken as the value of --frames, not as another
    // option; "12x" must fail although it starts with digits, and "nan" although number parsers
    // commonly accept it.
    const std::vector<Row> rows = {
        {{"--fly"}, "unknown option: --fly"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "-3"}, "--frames needs a whole number"},
        {{"--frames", "12x"}, "--frames needs a whole number"},
        {{"--seconds", "nan"}, "--seconds needs a number"},
        {{"--seconds", "-1"}, "--seconds needs a number"},
        {{"--screen", "credits"}, "--screen needs menu or play"},
        {{"--screen"}, "--screen needs a value"},
        {{"--model", ""}, "--model needs a product id"},
        {{"--content-root", "127.0.0.1:8000"}, "--content-root needs an http:// or https:// address"},
        {{"--content-root", "file:///srv/content"}, "--content-root needs an http"},
        {{"--content-root", "ftp://example.org"}, "--content-root needs an http"},
        {{"--content-root", ""}, "--content-root needs an http"},
        {{"--content-root", "http://"}, "--content-root needs an http"},            // no host
        {{"--content-root", "https:///path"}, "--content-root needs an http"},      // no host
        {{"--content-root", "http://a b.org"}, "--content-root needs an http"},     // a blank inside
        {{"--content-root", "HTTP//example.org"}, "--content-root needs an http"},  // not a scheme
        {{"--data-dir", ""}, "--data-dir needs a folder"},
    };
    for (const Row& row : rows) {
        const auto result = parseCommandLine(row.args, nullptr);
        EXPECT_FALSE(result.options) << row.args[0];
        EXPECT_NE(result.error.find(row.errorPart), std::string::npos) << result.error;
    }
}
