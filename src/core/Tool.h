// The play screen's tools: what a left click on a piece does. The numbers
// appear in state dumps and driver scripts.
#pragma once

#include <cstdint>

namespace velmar {

enum class Tool : int32_t {
    PickUp = 1,  // pick up / put down
    Hint = 2,    // flash the neighbour of the clicked side
    TurnLeft = 3,
    TurnRight = 4,
};

}  // namespace velmar
