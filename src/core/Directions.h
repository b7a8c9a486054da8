// Headings in 256ths of a full turn (0 right, 64 up, 128 left, 192 down), as
// the drifting menu pieces steer. The drift fills one table the first time
// it moves and only reads it afterwards.
#pragma once

#include <array>
#include <cmath>
#include <numbers>

namespace velmar {

class Cos256Table {
public:
    Cos256Table() {
        for (int i = 0; i < 256; ++i) table_[static_cast<size_t>(i)] = std::cos(i * 2.0 * std::numbers::pi / 256.0);
    }
    // cos(2 pi a / 256) for any a, negative ones included.
    double Cos256(int a) const { return table_[static_cast<size_t>(((a % 256) + 256) % 256)]; }
    // sin(2 pi a / 256): a quarter turn back along the cosine.
    double Sin256(int a) const { return Cos256(a + 192); }

private:
    std::array<double, 256> table_{};
};

}  // namespace velmar
