/*
 * Seeds a 64-bit Mersenne Twister and reduces its draws to a range by rejection and remainder.
 */
#include "platform/device/random.h"

#include <limits>

namespace wk {

Random::Random() {
    std::random_device rd;
    engine_.seed((std::uint64_t{rd()} << 32) ^ rd());
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    const auto span = static_cast<std::uint64_t>(std::int64_t{max} - min);
    // Rejecting the top partial block keeps every value equally likely.
    constexpr std::uint64_t kTop = std::numeric_limits<std::uint64_t>::max();
    // For span 10 the six highest 64-bit values are drawn again; for span 8, which divides 2^64,
    // none are.
    const std::uint64_t limit = kTop - (kTop % span + 1) % span;
    std::uint64_t r;
    do r = engine_();
    while (r > limit);
    return static_cast<int>(min + static_cast<std::int64_t>(r % span));
}

Random& Random::ThisThread() {
    thread_local Random instance;
    return instance;
}

}  // namespace wk
