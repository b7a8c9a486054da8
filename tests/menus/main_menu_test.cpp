// The main menu's buttons under the pointer.
#include <gtest/gtest.h>

#include "menus/MainMenu.h"
#include "support/BareContext.h"

namespace velmar {
namespace {

TEST(MainMenuHitRects, AButtonIsStrictOnItsSides) {
    testing::BareContext form;
    struct Case {
        int x, y;
        bool inside;
    };
    // The button at 300, 223: columns 301..500 and rows 224..257.
    for (const Case c : {Case{300, 224, false}, Case{301, 224, true}, Case{500, 224, true}, Case{501, 224, false},
                         Case{400, 223, false}, Case{400, 257, true}, Case{400, 258, false}}) {
        form.Mouse(c.x, c.y);
        EXPECT_EQ(InMainMenuButton(form, 300, 223), c.inside) << c.x << "," << c.y;
    }
}

}  // namespace
}  // namespace velmar
