#pragma once
// Handing an address to the system's opener (a browser or a store). The address is checked
// first and passed as a single argument to a spawned program, never through a shell, so no
// address can run a command or be read as an option.
#include <string>
#include <string_view>

namespace wk {

// Why the address must not be opened, or "" when it may: only market:, http: and https:
// (http and https with a host), no control characters, no leading '-'.
std::string CheckAddress(std::string_view address);

// Checks the address and starts `opener` (looked up on PATH) with it as the only argument.
// Does not wait for the opener. False, with one log line, when refused or not started.
bool OpenAddressWith(const std::string& opener, std::string_view address);

}  // namespace wk
