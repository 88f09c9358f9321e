#include "platform/io/PathJoin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/io/Log.h"

namespace fs = std::filesystem;

namespace {

struct JoinRow {
    std::string relative;
    bool accepted;
    std::string expected;  // below root, for accepted rows
};

const fs::path root = "/srv/rcsim/content";

/// 200 nested folders and a file: long paths are fine, only long components are not.
std::string deepPath() {
    std::string path;
    for (int i = 0; i < 200; ++i) path += "dir/";
    return path + "file.txt";
}

}  // namespace

TEST(PathJoin, HostilePartsAreRefusedAndSafeOnesStayInsideRoot) {
    const std::vector<JoinRow> rows = {
        {"..", false, ""},                                     // parent of root
        {"a/../..", false, ""},                                // climbs out after a detour
        {"../x", false, ""},                                   // sibling of root
        {"/etc/passwd", false, ""},                            // absolute
        {"a\\b", false, ""},                                   // backslash separator
        {"..\\x", false, ""},                                  // backslash climbing out
        {"C:x", false, ""},                                    // drive-relative
        {"c:/x", false, ""},                                   // drive-absolute, lower case
        {"C:", false, ""},                                     // bare drive
        {std::string("a\0b", 3), false, ""},                   // embedded NUL would cut the name short in C calls
        {"a/./../../b", false, ""},                            // dot hides a climb
        {"a/b/..", false, ""},                                 // ".." anywhere, even when it stays inside
        {"", false, ""},                                       // names no entry
        {".", false, ""},                                      // root itself
        {"./", false, ""},                                     // root itself with a slash
        {std::string(256, 'x'), false, ""},                    // component over the file-name limit
        {"a/" + std::string(256, 'y') + "/b", false, ""},      // long component deeper down
        {"./a", true, "a"},                                    // leading dot dropped
        {"a//b", true, "a/b"},                                 // empty component dropped
        {"a/b/c.txt", true, "a/b/c.txt"},                      // nested
        {"a/", true, "a"},                                     // folder with a trailing slash
        {"..a/b..", true, "..a/b.."},                          // dots inside names are plain names
        {"ab:c", true, "ab:c"},                                // a colon further in is no drive letter
        {std::string(255, 'x'), true, std::string(255, 'x')},  // longest allowed component
        {deepPath(), true, deepPath()},                        // long path of short components
    };
    for (const JoinRow& row : rows) {
        std::string error;
        const std::optional<fs::path> joined = pf::joinChecked(root, row.relative, &error);
        SCOPED_TRACE("relative part of " + std::to_string(row.relative.size()) +
                     " bytes: " + row.relative.substr(0, 40));
        ASSERT_EQ(joined.has_value(), row.accepted) << error;
        if (row.accepted) {
            EXPECT_EQ(*joined, root / row.expected);
            EXPECT_TRUE(pf::isLexicallyWithin(*joined, root));
            EXPECT_TRUE(error.empty());
        } else {
            EXPECT_NE(error.find("is refused"), std::string::npos) << error;
        }
    }
}

TEST(PathJoin, ErrorNamesTheOffendingPartWithControlBytesEscaped) {
    pf::LogCapture log;
    std::string error;
    EXPECT_FALSE(pf::joinChecked(root, "../evil.txt", &error));
    EXPECT_NE(error.find("\"../evil.txt\""), std::string::npos) << error;
    EXPECT_TRUE(log.contains("../evil.txt"));

    EXPECT_FALSE(pf::joinChecked(root, std::string("a\0b", 3), &error));
    EXPECT_NE(error.find("\"a\\x00b\""), std::string::npos) << error;
    EXPECT_EQ(error.find('\0'), std::string::npos);
}

TEST(PathJoin, EachOfSeveralPartsIsCheckedOnItsOwn) {
    std::string error;
    const auto joined = pf::joinChecked(root, {"products", "glider-2", "model.zip"}, &error);
    ASSERT_TRUE(joined) << error;
    EXPECT_EQ(*joined, root / "products/glider-2/model.zip");

    // A bad middle part is named even though the others are fine.
    EXPECT_FALSE(pf::joinChecked(root, {"products", "..", "model.zip"}, &error));
    EXPECT_NE(error.find("\"..\""), std::string::npos) << error;
    // An empty part is refused rather than silently dropped.
    EXPECT_FALSE(pf::joinChecked(root, {"products", "", "model.zip"}, &error));
    EXPECT_FALSE(pf::joinChecked(root, std::initializer_list<std::string_view>{}, &error));
}

TEST(PathJoin, RelativeRootsWork) {
    const std::vector<fs::path> roots = {"data", ".", "../shared/fixtures", "data/"};
    for (const fs::path& relativeRoot : roots) {
        SCOPED_TRACE(relativeRoot.string());
        const auto joined = pf::joinChecked(relativeRoot, "./x/y");
        ASSERT_TRUE(joined);
        EXPECT_EQ(joined->lexically_normal(), (relativeRoot / "x/y").lexically_normal());
        EXPECT_TRUE(pf::isLexicallyWithin(*joined, relativeRoot));
        EXPECT_FALSE(pf::joinChecked(relativeRoot, "../x"));
    }
}

TEST(PathJoin, LexicalContainment) {
    struct Row {
        fs::path path;
        fs::path root;
        bool within;
    };
    const std::vector<Row> rows = {
        {"/data/a", "/data", true},        // below
        {"/data", "/data/", true},         // root itself, trailing slash on root
        {"/data/a/../b", "/data", true},   // normalised first
        {"/data/../etc", "/data", false},  // normalised out
        {"/database", "/data", false},     // a name prefix is not a folder prefix
        {"/etc", "/data", false},          // elsewhere
        {"a/b", ".", true},                // relative below "."
        {"../a", ".", false},              // climbs out of "."
        {"/a", ".", false},                // absolute is not inside a relative root
        {"a", "/data", false},             // relative is not inside an absolute root
    };
    for (const Row& row : rows)
        EXPECT_EQ(pf::isLexicallyWithin(row.path, row.root), row.within) << row.path << " in " << row.root;
}
