/*
 * Checks how font names turn into shared faces: known names and unknown ones end at the default
 * file, and problems are logged once.
 */
#include "platform/ui/FontLibrary.h"

#include "platform/io/Log.h"
#include "platform/ui/Font.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace rcsim::test {
namespace {

TEST(FontLibrary, TemplateFontNamesMapToDejaVuSans) {
    pf::LogCapture log;
    pf::FontLibrary fonts;
    const auto arial = fonts.font("Arial.ttf");
    ASSERT_NE(arial, nullptr);
    EXPECT_EQ(arial->file(), std::filesystem::path(pf::FontLibrary::kDefaultFontFile));
    EXPECT_EQ(fonts.font("Arial"), arial);  // one face per file, shared
    EXPECT_EQ(log.count("unknown font"), 0);
}

TEST(FontLibrary, UnknownNamesFallBackWithOneWarningEach) {
    pf::LogCapture log;
    pf::FontLibrary fonts;
    const auto fallback = fonts.font("Comic.ttf");
    EXPECT_EQ(fallback, fonts.font("Arial.ttf"));
    // Asking again for the same unknown name must not add a second warning.
    fonts.font("Comic.ttf");
    EXPECT_EQ(log.count("unknown font 'Comic.ttf'"), 1);
}

TEST(FontLibrary, AFileThatIsNoFontGivesNullLoggedOnce) {
    pf::LogCapture log;
    TempDir dir;
    const auto broken = dir.write("broken.ttf", "not a font at all");
    // The broken file becomes the default, so both names lead to it; one message for two names
    // shows that the failure is remembered.
    pf::FontLibrary fonts(broken);
    EXPECT_EQ(fonts.font("Arial.ttf"), nullptr);
    EXPECT_EQ(fonts.font("Arial"), nullptr);
    EXPECT_EQ(log.count("cannot open font file"), 1);
}

}  // namespace
}  // namespace rcsim::test
