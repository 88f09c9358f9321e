/*
 * Exercises pf::ConfinedDir on a real folder tree: a root with a model and a readme, and beside it
 * an outside folder holding precious.txt. The tests hand it relative paths, some of which leave
 * the root by dots, absolute names, backslashes or symlinks. They check the disk through
 * std::filesystem as well as the returned value, so a call that reports refusal but still deletes
 * is caught. The fixture builds a new tree for each test, so removals in one do not reach another.
 */
#include "platform/io/ConfinedDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/io/FileIO.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

/// A root folder with content, beside an outside folder a hostile target might reach.
class ConfinedDirTest : public testing::Test {
protected:
    // dir is constructed from the path before the body writes the first file below root.
    ConfinedDirTest() : root(temp / "root"), outside(temp / "outside"), dir(root) {
        temp.write("root/models/cub/model.txt", "cub");
        temp.write("root/readme.txt", "readme");
        temp.write("outside/precious.txt", "precious");
    }

    // Declared first because root and outside are computed from it and members are initialised in
    // declaration order; it is also destroyed last.
    rcsim::test::TempDir temp;
    fs::path root;
    fs::path outside;
    pf::ConfinedDir dir;
};

}  // namespace

TEST_F(ConfinedDirTest, RemoveAllRefusesTheRootAndAnythingOutside) {
    const std::vector<std::string> refused = {
        "",                // root itself
        ".",               // root itself, spelled with a dot
        "./",              // root itself with a slash
        "models/..",       // root after a detour
        "..",              // parent
        "../outside",      // sibling
        "/tmp",            // absolute
        "models\\..\\..",  // backslashes
    };
    // Both files are checked after each name, so a failure points at the name that did the damage.
    // This has to run before models is removed below.
    for (const std::string& relative : refused) {
        EXPECT_FALSE(dir.removeAll(relative)) << relative;
        EXPECT_TRUE(fs::exists(root / "models/cub/model.txt")) << relative;
        EXPECT_TRUE(fs::exists(outside / "precious.txt")) << relative;
    }
    EXPECT_TRUE(dir.removeAll("models"));
    EXPECT_FALSE(fs::exists(root / "models"));
    EXPECT_TRUE(fs::exists(root / "readme.txt"));
    EXPECT_TRUE(dir.removeAll("models"));  // already gone is fine
}

TEST_F(ConfinedDirTest, SymlinkPointingOutsideIsRemovedWithoutTouchingItsTarget) {
    fs::create_directory_symlink(outside, root / "folder-link");
    fs::create_symlink(outside / "precious.txt", root / "file-link");
    EXPECT_TRUE(dir.removeAll("folder-link"));
    EXPECT_TRUE(dir.removeFile("file-link"));
    // fs::exists on the plain path follows links and would also be false for a dangling one;
    // symlink_status looks at the link itself.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "folder-link")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "file-link")));
    EXPECT_EQ(pf::FileIO::readText(outside / "precious.txt"), "precious");
}

TEST_F(ConfinedDirTest, PathsThroughAFolderLinkOutsideAreRefused) {
    fs::create_directory_symlink(outside, root / "escape");
    // By spelling alone these names stay below root; only the link on disk shows that they lead
    // out.
    EXPECT_FALSE(dir.removeFile("escape/precious.txt"));
    EXPECT_FALSE(dir.removeAll("escape/precious.txt"));
    EXPECT_FALSE(dir.createFolders("escape/planted"));
    EXPECT_FALSE(dir.list("escape"));
    EXPECT_FALSE(dir.move("readme.txt", "escape/readme.txt"));
    EXPECT_FALSE(dir.resolve("escape/precious.txt"));
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));
    EXPECT_FALSE(fs::exists(outside / "planted"));
    EXPECT_FALSE(fs::exists(outside / "readme.txt"));
}

TEST_F(ConfinedDirTest, FolderLinkInsideTheRootIsFollowed) {
    fs::create_directory_symlink(root / "models", root / "alias");
    const auto entries = dir.list("alias");
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ((*entries)[0].name, "cub");
    EXPECT_TRUE(dir.createFolders("alias/glider"));
    // Created through alias, the folder appears under models, the link's target.
    EXPECT_TRUE(fs::is_directory(root / "models/glider"));
}

TEST_F(ConfinedDirTest, ListGivesSortedEntriesWithTheirKinds) {
    fs::create_symlink(outside / "precious.txt", root / "link");
    const auto entries = dir.list();
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_EQ((*entries)[0].name, "link");
    // The link leads outside the root, yet it is listed as a link instead of being followed or
    // refused.
    EXPECT_EQ((*entries)[0].kind, pf::EntryKind::Symlink);
    EXPECT_EQ((*entries)[1].name, "models");
    EXPECT_EQ((*entries)[1].kind, pf::EntryKind::Folder);
    EXPECT_EQ((*entries)[2].name, "readme.txt");
    EXPECT_EQ((*entries)[2].kind, pf::EntryKind::File);
    EXPECT_FALSE(dir.list("missing"));
    EXPECT_FALSE(dir.list("readme.txt"));
}

TEST_F(ConfinedDirTest, CreateRemoveAndMoveWithinTheRoot) {
    EXPECT_TRUE(dir.createFolders("downloads/tmp"));
    EXPECT_TRUE(dir.createFolders("downloads/tmp"));  // existing is fine
    EXPECT_FALSE(dir.createFolders("readme.txt"));    // a file is in the way
    // The steps build on each other: the moved file is the source of the refused move and then the
    // one removed.
    EXPECT_TRUE(dir.move("readme.txt", "downloads/tmp/readme.txt"));
    EXPECT_EQ(pf::FileIO::readText(root / "downloads/tmp/readme.txt"), "readme");
    EXPECT_FALSE(dir.move("downloads/tmp/readme.txt", "../outside/readme.txt"));
    EXPECT_FALSE(dir.removeFile("downloads"));  // a folder is not a file
    EXPECT_TRUE(dir.removeFile("downloads/tmp/readme.txt"));
    EXPECT_TRUE(dir.removeFile("downloads/tmp/readme.txt"));  // already gone
    EXPECT_TRUE(fs::is_directory(root / "downloads/tmp"));
}
