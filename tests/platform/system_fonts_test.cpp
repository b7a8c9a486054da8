#include "platform/SystemFonts.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "platform/TtfFont.h"

namespace velmar {
namespace {

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// An installed game carries no fonts: the face comes from the system.
TEST(SystemFonts, TheGamesFaceIsFoundWithoutAFontsFolder) {
    SystemFonts system;
    EXPECT_EQ(FileName(system.File("Liberation Sans", false)), "LiberationSans-Regular.ttf");
    EXPECT_EQ(FileName(system.File("Liberation Sans", true)), "LiberationSans-Bold.ttf");
    EXPECT_EQ(system.File("No Such Family Velmar", false), "");
    EXPECT_NE(system.File("No Such Family Velmar", false, false), "");  // a substitute
    const std::string arialBold = FontFileFor("", "Arial", true, system);
    EXPECT_EQ(FileName(arialBold), "LiberationSans-Bold.ttf");
    EXPECT_TRUE(std::filesystem::is_regular_file(arialBold));
    // A game folder's own copy comes first.
    EXPECT_EQ(FontFileFor(VELMAR_GAME_DIR "/fonts", "Arial", false, system),
              VELMAR_GAME_DIR "/fonts/LiberationSans-Regular.ttf");
}

}  // namespace
}  // namespace velmar
