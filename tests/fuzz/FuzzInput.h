// What every fuzz target shares: the exceptions a reader is allowed to raise
// on bad bytes. Anything else escaping (or a crash) is a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace velmar::fuzz {

template <typename Read>
int Expect(Read&& read) {
    try {
        read();
    } catch (const std::runtime_error&) {
        // A clear error is the sound answer to a damaged file.
    }
    return 0;
}

}  // namespace velmar::fuzz
