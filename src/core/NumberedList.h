// Things the player knows by a number from 1 (the save slots, the ranks of
// the score table, the music tracks) are held in a NumberedList: stored from
// index 0 like every other array of the game, and looked up by their number,
// so no list keeps an unused first entry and no caller adds or takes 1.
#pragma once

#include <array>
#include <cstddef>

namespace velmar {

template <typename T, size_t Count>
class NumberedList {
public:
    // The entry numbered 1..Count.
    T& operator[](size_t number) { return items_[number - 1]; }
    const T& operator[](size_t number) const { return items_[number - 1]; }

    static constexpr size_t size() { return Count; }
    // In number order, from number 1.
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    bool operator==(const NumberedList&) const = default;

private:
    std::array<T, Count> items_{};
};

}  // namespace velmar
