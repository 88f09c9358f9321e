/*
 * Checks how the application's identity, folders and device details are worked out from overrides
 * and the environment. Data folders are created for real, so the tests point them into a temporary
 * folder, either by an override or by setting XDG_DATA_HOME and HOME for the length of one table
 * row. Failure shows as an empty result together with a log line, and both are checked.
 */
#include "platform/io/AppInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/io/Log.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

/// Sets or unsets an environment variable and restores it afterwards.
class ScopedEnv {
public:
    // The old value is copied into a string before the change, because setenv may invalidate the
    // pointer getenv returned.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) previous_ = old;
        set(value);
    }
    // If the variable was not set before, previous_ is empty and this unsets it again.
    ~ScopedEnv() { set(previous_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void set(const std::optional<std::string>& value) {
        // An absent value and an empty string differ here: the first removes the variable, the
        // second sets it to nothing, and the table below needs both.
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // Only the pointer is kept, so the name must outlive this object; string literals do.
    const char* name_;
    std::optional<std::string> previous_;
};

}  // namespace

TEST(AppInfo, OverridesAreTakenAndTheDataFolderIsCreated) {
    rcsim::test::TempDir temp;
    pf::AppInfoOverrides overrides;
    overrides.identifier = "com.example.gliders";
    // Neither level exists yet, so the parent folder has to be created as well.
    overrides.dataFolder = temp / "nested/data";
    overrides.resourcesFolder = temp / "res";
    const std::optional<pf::AppInfo> info = pf::AppInfo::detect(overrides);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->identifier, "com.example.gliders");
    EXPECT_EQ(info->dataFolder, temp / "nested/data");
    EXPECT_TRUE(fs::is_directory(temp / "nested/data"));
    EXPECT_EQ(info->resourcesFolder, temp / "res");
    EXPECT_EQ(info->version, RCSIM_EXPECTED_VERSION);
    EXPECT_EQ(info->productName, "rcsim");
    EXPECT_FALSE(info->runningInEditor);
}

TEST(AppInfo, DeviceIsDescribed) {
    rcsim::test::TempDir temp;
    // Only the data folder is overridden, which keeps the test out of the real home folder and
    // leaves the resources folder to be detected.
    const std::optional<pf::AppInfo> info = pf::AppInfo::detect({"", temp / "data", {}});
    ASSERT_TRUE(info);
    EXPECT_GT(info->systemMemoryMb, 64);
    // Zero is accepted, so a machine that reports no graphics memory passes.
    EXPECT_GE(info->graphicsMemoryMb, 0);
    EXPECT_NE(info->deviceModel.find(" Linux"), std::string::npos) << info->deviceModel;
    EXPECT_FALSE(info->deviceName.empty());
    EXPECT_EQ(info->deviceType, "Desktop");
    // Found beside the test binary or its install location, never relative to the working folder.
    EXPECT_TRUE(info->resourcesFolder.is_absolute()) << info->resourcesFolder;
    EXPECT_EQ(info->resourcesFolder.filename(), "resources");
}

TEST(AppInfo, DataFolderComesFromXdgDataHomeElseHome) {
    rcsim::test::TempDir temp;
    const std::string xdg = (temp / "xdg").string();
    const std::string home = (temp / "home").string();
    struct Row {
        std::optional<std::string> xdgDataHome;
        std::optional<std::string> home;
        std::optional<fs::path> expected;
    };
    const std::vector<Row> rows = {
        {xdg, home, temp / "xdg/rcsim"},                           // XDG first
        {std::nullopt, home, temp / "home/.local/share/rcsim"},    // no XDG: HOME
        {"", home, temp / "home/.local/share/rcsim"},              // empty XDG counts as unset
        {"relative/xdg", home, temp / "home/.local/share/rcsim"},  // relative XDG is ignored
        {std::nullopt, std::nullopt, std::nullopt},                // nowhere to go
        {std::nullopt, "relative-home", std::nullopt},             // a relative HOME is no better
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.xdgDataHome.value_or("(unset)") + " / " + row.home.value_or("(unset)"));
        // Both variables are set before detect reads them and restored at the end of each pass, so
        // no row sees the values of another.
        ScopedEnv xdgEnv("XDG_DATA_HOME", row.xdgDataHome);
        ScopedEnv homeEnv("HOME", row.home);
        pf::LogCapture log;
        const std::optional<pf::AppInfo> info = pf::AppInfo::detect();
        // Has to stop the test on a mismatch, as *row.expected is read below whenever info holds a
        // value. Leaving early still restores the environment.
        ASSERT_EQ(info.has_value(), row.expected.has_value());
        if (info) {
            EXPECT_EQ(info->dataFolder, *row.expected);
            EXPECT_TRUE(fs::is_directory(*row.expected));
        } else {
            EXPECT_TRUE(log.contains("[error] no data folder"));
        }
    }
}

TEST(AppInfo, DataFolderThatCannotBeCreatedFails) {
    rcsim::test::TempDir temp;
    const fs::path file = temp.write("occupied", "a file, not a folder");
    pf::LogCapture log;
    // The parent of the wanted folder is a file, so it cannot be created.
    EXPECT_FALSE(pf::AppInfo::detect({"", file / "data", {}}));
    // Here the path itself exists but is a file, which must not pass as a data folder already in
    // place.
    EXPECT_FALSE(pf::AppInfo::detect({"", file, {}}));
    // One line for each of the two attempts, so neither fails silently.
    EXPECT_EQ(log.count("cannot create the data folder"), 2);
}
