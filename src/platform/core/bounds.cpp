/*
 * Checks a number against inclusive bounds and words the numbers for the error message.
 */
#include "platform/core/bounds.h"

#include <cmath>
#include <cstdio>

#include "platform/core/codec.h"

namespace wk {

std::string FormatNumber(double v) {
    // 12 gives "12", and 0.1f widened to a double gives "0.1", not 0.10000000149.
    char buf[32];
    // Whole numbers in full (counts), others to float precision.
    if (std::fabs(v) < 1e10 && v == std::floor(v))
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else
        std::snprintf(buf, sizeof buf, "%.7g", v);
    return buf;
}

void CheckRange(const LoadContext& ctx, const std::string& path, double value, double lo,
                double hi) {
    // A negated test, because comparisons with NaN are false and NaN must fail too.
    if (!(value >= lo && value <= hi))
        ctx.Fail(path, FormatNumber(value) + " is out of range (" + FormatNumber(lo) + " to " +
                           FormatNumber(hi) + ")");
}

}  // namespace wk
