#pragma once
// Addresses in the log: settings and requests may carry a password or a token in the user part
// or the query, which the log must never show.
#include <string>
#include <string_view>

namespace wk {

// The address as it may be logged: no user name or password, no query or fragment.
std::string LoggableAddress(std::string_view address);

}  // namespace wk
