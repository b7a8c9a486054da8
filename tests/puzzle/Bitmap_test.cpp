/*
 * Checks only that a new 3 by 2 bitmap reports width 3.
 */
#include <gtest/gtest.h>

#include "puzzle/Bitmap.h"

namespace velmar {
namespace {

TEST(PuzzleBitmap, Placeholder) { EXPECT_EQ(Bitmap(3, 2).Width(), 3); }

}  // namespace
}  // namespace velmar
