// The hit rectangles the menu screens share.
#include <gtest/gtest.h>

#include "support/BareContext.h"
#include "ui/MenuFramework.h"

namespace velmar {
namespace {

TEST(MenuHitRects, PointInRectIsStrictOnAllFourSides) {
    testing::BareContext form;
    struct Case {
        int x, y;
        bool inside;
    };
    // Rectangle 62, 549, 89, 24: columns 63..150 and rows 550..572.
    for (const Case c : {Case{62, 560, false}, Case{63, 560, true}, Case{150, 560, true}, Case{151, 560, false},
                         Case{100, 549, false}, Case{100, 550, true}, Case{100, 572, true}, Case{100, 573, false}}) {
        form.Mouse(c.x, c.y);
        EXPECT_EQ(PointInRect(form, BackButtonRect), c.inside) << c.x << "," << c.y;
    }
}

}  // namespace
}  // namespace velmar
