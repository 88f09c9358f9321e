/*
 * Shares text and an optional image through a service that writes numbered files into a "share"
 * folder, then reads them back from a temporary directory. The paths returned by share() tell
 * which files were written; an empty result means failure.
 */
#include "platform/services/ShareService.h"

#include "platform/io/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace pf = rcsim::platform;
using rcsim::test::TempDir;

namespace {

// Binary mode keeps the bytes unchanged, so image copies can be compared exactly.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace

TEST(ShareService, WritesTextAndCopiesImageIntoTheShareFolder) {
    TempDir dir;
    // The explicit length 9 is needed because the data holds a zero byte; without it the string
    // would end after four bytes.
    const std::filesystem::path image = dir.write("shots/flight.png", std::string("\x89PNG\0data", 9));
    pf::LogCapture capture;
    const pf::ShareService share(dir / "data");

    const auto first = share.share(image, "Look at this loop", "My flight", "image/png", "Share via");
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], dir / "data" / "share" / "share-1.txt");
    EXPECT_EQ(first[1], dir / "data" / "share" / "share-1.png");
    EXPECT_EQ(readFile(first[0]), "My flight\n\nLook at this loop");
    EXPECT_EQ(readFile(first[1]), readFile(image));
    EXPECT_TRUE(capture.contains("share-1.txt"));

    // An empty path means there is no image, and an empty subject leaves out both the heading and
    // the blank line after it.
    const auto second = share.share({}, "text only", "", "text/plain", "Share via");
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0], dir / "data" / "share" / "share-2.txt");  // the first share is kept
    EXPECT_EQ(readFile(second[0]), "text only");
}

TEST(ShareService, MissingImageFailsAndWritesNothing) {
    TempDir dir;
    pf::LogCapture capture;
    const pf::ShareService share(dir.path());
    EXPECT_TRUE(share.share(dir / "absent.png", "text", "subject", "image/png", "Share").empty());
    EXPECT_TRUE(capture.contains("absent.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "share" / "share-1.txt"));
}
