/*
 * Tests how product ids travel from a server's text lists into the productId.txt files of a
 * development tree. The parser is tested alone with a table of line lists. The update runs against
 * a local content server and a sandboxed tree whose folders cover the ordinary, missing, empty,
 * hostile and linked cases, and the result is judged by reading the files back and by comparing
 * everything outside the tree before and after.
 */
#include "core/UpdateProducts.h"

#include "core/ContentServer.h"
#include "core/Context.h"
#include "core/ContextFixture.h"
#include "platform/io/FileIO.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace rcsim::test {
namespace {

using Table = std::map<std::string, std::string>;

TEST(UpdateProducts, ParseLines) {
    // The field what names the case in a failure message, since the rows share one assertion.
    struct Row {
        const char* what;
        TextLines lines;
        Table table;
    };
    const std::vector<Row> rows = {
        {"id and location", {"cub1 ModelPlanes/Cub z"}, {{"cub1", "ModelPlanes/Cub"}}},
        {"the first line of an id wins", {"cub1 First", "cub1 Second"}, {{"cub1", "First"}}},
        {"remarks are cut", {"// a remark", "cub1 Cub // old", "gyro1 // Gyro"}, {{"cub1", "Cub"}}},
        {"one word is skipped", {"lonely", "cub1 Cub"}, {{"cub1", "Cub"}}},
        {"a blank line ends the table", {"cub1 Cub", "   ", "gyro1 Gyro"}, {{"cub1", "Cub"}}},
        {"a blank first line gives an empty table", {" ", "cub1 Cub"}, {}},
        {"tabs are no separators", {"cub1\tCub"}, {}},
    };
    for (const Row& row : rows) EXPECT_EQ(UpdateProducts::parseLines(row.lines), row.table) << row.what;
    // No list at all stays distinct from an empty one: nullopt gives nullopt, while a list that
    // starts with a blank line gives an empty table.
    EXPECT_EQ(UpdateProducts::parseLines(std::nullopt), std::nullopt);
}

/// A development tree with product-id files, and a server whose lists name new ids.
class UpdateProductsTest : public ::testing::Test {
protected:
    UpdateProductsTest() : server_(serverRoot_.path()) {
        fixture_->setContentRoot(server_.url());
        // The file name is taken from the context, so the list lies where the update will ask for
        // it. Cub, Gyro and Lake1 have files to rewrite; the other entries must change nothing.
        serverRoot_.write("common-v6/" + fixture_->modelList,
                          "new-cub ModelPlanes/Cub\n"
                          "new-gyro Gyro\n"
                          "new-missing ModelPlanes/Missing\n"
                          "new-empty ModelPlanes/Empty\n"
                          "new-hostile ModelPlanes/../../../outside\n"
                          "new-link ModelPlanes/Link\n");
        serverRoot_.write("common-v6/" + fixture_->landscapeList, "new-lake Landscapes/Lake1\n");
        for (const char* folder : {"models/Cub", "models/Gyro", "lake1"})
            write(std::string(folder) + "/productId.txt", "old\n");
        write("models/Empty/productId.txt", "");
        // A folder that is a link out of the tree.
        fixture_.sandbox().write("outside/linked/productId.txt", "outside\n");
        fs::create_symlink(fixture_.sandbox() / "outside/linked", tree() / "models/Link");
        // Joining with an empty path adds the trailing separator, matching the form of the default
        // base path, which ends in '/' too.
        updater_.basePath = (tree() / "").string();
    }

    /// The development tree, sandbox/Assets/Resources, so that "../../../outside" would reach sandbox/outside.
    fs::path tree() const { return fixture_.sandbox() / "Assets/Resources"; }
    void write(const std::string& relative, const std::string& content) {
        fixture_.sandbox().write("Assets/Resources/" + relative, content);
    }
    // Gives nullopt when there is no file, so a missing file cannot be mistaken for an empty one.
    std::optional<TextLines> idFile(const std::string& folder) {
        const fs::path file = tree() / folder / "productId.txt";
        return pf::FileIO::isFile(file) ? pf::FileIO::readLines(file) : std::nullopt;
    }
    /// Everything in sandbox/outside.
    std::map<std::string, std::string> outside() {
        std::map<std::string, std::string> entries = fixture_.outsideData();
        // Drops the entries whose change is expected, such as the rewritten id files, and keeps
        // the keys that begin with "outside".
        std::erase_if(entries, [](const auto& entry) { return !entry.first.starts_with("outside"); });
        return entries;
    }

    // The order of these members matters: the server is built on the path of serverRoot_, so the
    // folder must come first and outlive it.
    TempDir serverRoot_;
    ContentServer server_;
    ContextFixture fixture_;
    UpdateProducts updater_;
};

TEST_F(UpdateProductsTest, WithoutTheDevelopmentFlagNothingIsReadOrWritten) {
    EXPECT_EQ(UpdateProducts().basePath, "Assets/Resources/");
    updater_.update(&fixture_.context());
    // The request count proves that the flag is tested before any download, not merely before
    // writing.
    EXPECT_EQ(server_.totalRequests(), 0);
    EXPECT_EQ(idFile("models/Cub"), TextLines{"old"});
}

TEST_F(UpdateProductsTest, RewritesExistingIdFilesInsideTheTreeOnly) {
    fixture_->updateProductIds = true;
    const auto outsideBefore = outside();
    // Makes sure the snapshot really covers the file behind the link; without it the final
    // comparison could pass while looking at nothing.
    ASSERT_EQ(outsideBefore.count("outside/linked/productId.txt"), 1u);
    updater_.update(&fixture_.context());

    // The id is followed by two blank lines. The old content "old\n" reads back as a single line,
    // so the two empty strings are really in the file.
    EXPECT_EQ(idFile("models/Cub"), (TextLines{"new-cub", "", ""}));
    // A location without '/' names the model folder as a whole.
    EXPECT_EQ(idFile("models/Gyro"), (TextLines{"new-gyro", "", ""}));
    // Landscapes/Lake1 leads to the folder lake1.
    EXPECT_EQ(idFile("lake1"), (TextLines{"new-lake", "", ""}));
    // Missing and empty files are not made or filled.
    EXPECT_FALSE(pf::FileIO::exists(tree() / "models/Missing"));
    EXPECT_EQ(pf::FileIO::readText(tree() / "models/Empty/productId.txt"), "");
    // Neither a location leading out nor a folder linked out of the tree reaches outside.
    EXPECT_EQ(outside(), outsideBefore);
}

}  // namespace
}  // namespace rcsim::test
