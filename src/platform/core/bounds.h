#pragma once
// Bounds that settings are held to as a scene loads (see TypeBuilder::Check): a value outside
// them fails the load at its JSON path, naming the bounds.
#include <string>

namespace wk {

class LoadContext;

// Fails the load at `path` unless lo ≤ value ≤ hi (NaN never is).
void CheckRange(const LoadContext& ctx, const std::string& path, double value, double lo,
                double hi);
// A number for messages: "1e+30", "0.25", "10000".
std::string FormatNumber(double v);

}  // namespace wk
